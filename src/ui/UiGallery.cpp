/*
 * Builds one canvas that shows the kit's widgets on a first page and a long scroll list with a
 * carousel on a second, with a toggle row at the bottom that switches between them. BuildUiGallery
 * lays the cards out from top to bottom and hands the parts that move to a driver component on the
 * root, which replays them on a timer. The second page has its own component, which serves as the
 * list's delegate and writes what happens into a status line. Its cell kinds and delegate must be
 * in place before the list is loaded, because loading asks them for rows.
 */
#include "ui/UiGallery.h"

#include <array>
#include <string>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/ScratchSurface.h"
#include "ui/Focus.h"
#include "ui/ScrollList.h"
#include "ui/UIAnimation.h"
#include "ui/UIToggleRoot.h"
#include "ui/UIViewPager.h"
#include "ui/XUIToggle.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

using namespace kit;

// Replays the moving parts every few seconds.
class GalleryDriver : public Behaviour {
 public:
  // All the timing happens in update(), so the driver asks for updates as soon as it exists.
  GalleryDriver() { wantUpdate(); }
  // These pointers are filled in by BuildUiGallery after the component has been added. Each use
  // checks for null first, so a part that was not set is skipped and the others still run.
  Tips* tip = nullptr;
  CountUpNumber* score = nullptr;
  Image* progress = nullptr;
  UIAnimation* swing = nullptr;
  Button* pressed = nullptr;
  ScratchSurface* scratch = nullptr;
  // Seconds between two replays. It is longer than the 1.6 s count and the tip's 2.4 s hideAfter,
  // so both are done before cycle() starts them again. update() divides by it, so it must stay
  // above zero.
  float period = 3.f;

  void start() override {
    // Held down for good so the pressed look can be seen.
    if (pressed) pressed->onPointerDown(PointerEvent{});
    // Plays everything once right away; otherwise the first replay would come only after a full
    // period.
    cycle();
  }
  void update() override {
    // Space or Enter held rubs the card along its sweep; a paid card shows its whole prize and
    // comes back covered a little later.
    if (scratch) {
      // The step is unscaled frame time, so the sweep keeps its speed when the game's time scale
      // is changed or set to zero.
      if (Input::keyHeld(Key::Space) || Input::keyHeld(Key::Enter)) scratch->sweepStep(Time::unscaledDeltaTime());
      // The && stops the sum from running while the card is still covered, so paidFor_ counts only
      // the time since the prize showed. With frames of 0.5 s the total goes 0.5, 1.0, 1.5, 2.0,
      // and the fifth frame passes the limit, since 2.0 itself is not above 2.
      if (scratch->revealed() && (paidFor_ += Time::unscaledDeltaTime()) > 2.f) {
        // Cleared together with the cover, so that the next prize also gets its full two seconds.
        paidFor_ = 0;
        scratch->reset();
      }
    }
    timer_ += Time::unscaledDeltaTime();
    // The bar climbs from a quarter to 0.85 over one period: 1.5 s into a period of 3 gives 0.25 +
    // 0.6 * 0.5 = 0.55. It uses timer_ before the wrap below, so the frame that crosses the period
    // draws slightly more than 0.85.
    if (progress) progress->fillAmount = 0.25f + 0.6f * (timer_ / period);
    if (timer_ >= period) {
      // The time beyond the period is dropped, not carried over. A long frame therefore causes one
      // replay at most, and a cycle lasts up to a frame longer than the period.
      timer_ = 0;
      cycle();
    }
  }

 private:
  // Restarts the tip, the score and the swing together. start() calls it once and update() calls
  // it after each period.
  void cycle() {
    if (tip) tip->Replay();
    if (score) {
      // The previous cycle left the score at 12345, so it is put back to 0 before it counts up
      // again.
      score->SetValue(0);
      score->CountTo(12345, 1.6f);
    }
    if (swing) {
      // The second argument alternates with forward_: 0 on the first cycle, 1 on the second, then
      // 0 again.
      swing->Play({}, forward_ ? 0 : 1);
      forward_ = !forward_;
    }
  }
  // Two separate clocks in seconds: timer_ runs all the time and wraps at the period, while
  // paidFor_ runs only while the scratch card is revealed.
  float timer_ = 0, paidFor_ = 0;
  bool forward_ = true;
};

// Makes a titled card and returns it, so that callers can parent their widgets to it. Positions
// are from the top-left corner with y up, so moving down means a more negative y, both for the
// card on its page and for the widgets in the card.
Node* section(Node* parent, const char* name, const char* title, float x, float y, float w, float h) {
  Node* c = card(parent, {.name = name, .anchor = Anchor::TopLeft, .pos = {x, y}, .size = {w, h}});
  // The title is inset by space::L on both sides, hence the width of w less twice that. It takes
  // up the top strip of the card, so callers start their own content below it, mostly around -64.
  label(c, {.name = "Title",
            .text = title,
            .fontSize = type::Caption,
            .style = FontStyle::Bold,
            .color = Palette::textSecondary,
            .align = TextAnchor::MiddleLeft,
            .anchor = Anchor::TopLeft,
            .pos = {space::L, -space::S},
            .size = {w - 2 * space::L, 48}});
  return c;
}

// A square sample of one colour. The outline keeps a colour visible when it is close to that of
// the card behind it, such as the background or surface tones.
void swatch(Node* parent, const std::string& name, Color c, float x, float y, float size) {
  panel(parent, {.name = name,
                 .anchor = Anchor::TopLeft,
                 .pos = {x, y},
                 .size = {size, size},
                 .color = c,
                 .radius = radius::Small,
                 .outline = Palette::outline,
                 .outlineWidth = 2,
                 .blocksClicks = false});
}

// ---- the lists page

// A thousand demo rows: a group heading every ten rows, and song-like rows of three heights
// with stars and a play button. Starting a row (its button, or Enter on the selected row)
// writes it into the status line.
class GalleryRows : public Behaviour, public ScrollListDelegate {
 public:
  static constexpr int kCount = 1000;
  ScrollList* list = nullptr;
  // May be null, in which case Started() and Selected() do nothing.
  Text* status = nullptr;
  // Cell kind ids as returned by RegisterCellKind. They stay -1 until buildListsPage sets them,
  // which must happen before the list first asks for a cell.
  int header = -1, row = -1;

  // Rows 0, 10, 20 and so on are headings, which makes 100 headings and 900 songs out of 1000
  // rows. The size and the cell of a row both depend on this test, so they always agree on what
  // the row is.
  static bool isHeader(int index) { return index % 10 == 0; }
  int GetNumberOfCells(ScrollList&) override { return kCount; }
  // The height follows from the index alone, so a row gets the same answer each time. Row 10 is a
  // heading and is 96 high; row 11 has 11 % 3 = 2 and is 190 + 60 = 250 high; row 12 is 190 high.
  float GetCellViewSize(ScrollList&, int index) override {
    return isHeader(index) ? 96.f : 190.f + 30.f * static_cast<float>(index % 3);
  }
  // Takes a cell of the right kind and fills it in for this index. A recycled cell still shows its
  // last row, so everything that differs between rows has to be written here each time. The paths
  // given to find() must match the node names used in BuildHeader() and BuildRow().
  Node* GetCellView(ScrollList& l, int index) override {
    if (isHeader(index)) {
      Node* n = l.TakeCell(header);
      // Groups are numbered from 1: row 0 reads "GROUP 1" and row 990 reads "GROUP 100".
      n->find("Label")->getComponent<Text>()->text = "GROUP " + std::to_string(index / 10 + 1);
      return n;
    }
    Node* n = l.TakeCell(row);
    n->find("Card/Number")->getComponent<Text>()->text = std::to_string(index);
    n->find("Card/Title")->getComponent<Text>()->text = "Song " + std::to_string(index);
    n->find("Card/Artist")->getComponent<Text>()->text = index % 2 ? "Railbeat band" : "Night line";
    // Gives 0 to 3 lit stars, which fits the three that BuildRow() creates: row 6 lights two, and
    // row 8 lights none.
    setStars(n->find("Card/Stars"), index % 4);
    return n;
  }
  // Reached in two ways, from the play button inside a row and from the list's onCellActivated, so
  // both leave the same status text.
  void Started(int index) {
    if (status) status->text = "Started song " + std::to_string(index);
  }
  void Selected(int index) {
    if (status) status->text = "Song " + std::to_string(index) + " selected";
  }

  // Builds the bare heading cell. The label stays empty because GetCellView() writes it whenever
  // the cell is used. It needs nothing from the component, so it can be static, unlike BuildRow().
  static Node* BuildHeader(Node& parent) {
    Node* n = box(&parent, "[Header] ");
    label(n, {.name = "Label",
              .text = "",
              .fontSize = type::Caption,
              .style = FontStyle::Bold,
              .color = Palette::textSecondary,
              .align = TextAnchor::MiddleLeft,
              .anchor = Anchor::Left,
              .pos = {space::L, -6},
              .size = {600, 60}});
    // With a filling anchor the width is relative to the parent, so the negative value leaves a
    // margin of space::L at each end of the line.
    panel(n, {.name = "Rule",
              .anchor = Anchor::FillBottom,
              .pos = {0, 8},
              .size = {-2 * space::L, 3},
              .color = Palette::outline,
              .radius = 1,
              .blocksClicks = false});
    return n;
  }
  // Builds the bare song cell once for many rows. Texts are empty and no star is lit, as
  // GetCellView() fills them in. It is not static because the play button calls back into this
  // component.
  Node* BuildRow(Node& parent) {
    Node* n = box(&parent, "[Row] ");
    // The negative size makes the card 16 smaller than its cell each way, so neighbouring rows
    // show a gap: a row 190 high holds a card 174 high.
    Node* card = panel(n, {.name = "Card",
                           .size = {-16, -16},
                           .color = Palette::surfaceRaised,
                           .radius = radius::Medium,
                           .outline = Palette::outline,
                           .outlineWidth = 2,
                           .blocksClicks = false});
    label(card, {.name = "Number",
                 .text = "",
                 .fontSize = type::Caption,
                 .color = Palette::textMuted,
                 .anchor = Anchor::Left,
                 .pos = {space::M, 0},
                 .size = {100, 60}});
    label(card, {.name = "Title",
                 .text = "",
                 .fontSize = type::Body,
                 .style = FontStyle::Bold,
                 .align = TextAnchor::MiddleLeft,
                 .anchor = Anchor::Left,
                 .pos = {130, 24},
                 .size = {440, 60}});
    label(card, {.name = "Artist",
                 .text = "",
                 .fontSize = type::Caption,
                 .color = Palette::textSecondary,
                 .align = TextAnchor::MiddleLeft,
                 .anchor = Anchor::Left,
                 .pos = {130, -30},
                 .size = {440, 44}});
    stars(card, {.name = "Stars", .count = 3, .lit = 0, .size = 40, .anchor = Anchor::Left, .pos = {560, 0}});
    // Wired once: a recycled row starts whichever song it shows when pressed.
    button(card, {.name = "PlayButton",
                  .icon = Icon::Play,
                  .style = ButtonStyle::Round,
                  .anchor = Anchor::Right,
                  .pos = {-space::M, 0},
                  .size = {100, 100},
                  .onClick = [this, n] {
                    // The index is read from the cell at the moment of the press. Capturing it
                    // when the cell is built would keep starting the first song the cell ever
                    // showed.
                    if (auto* cell = n->getComponent<ScrollListCell>()) Started(cell->index());
                  }});
    return n;
  }
};

// Eight role cards in a snapping carousel, three to a view with the chosen one in the middle,
// mirrored on a row of dots.
void buildCarousel(Node* section, Text* caption, FocusScope* scope) {
  // Shows three cells at a time, so page i covers the cells i, i + 1 and i + 2 of the content.
  UIViewPager* pager = UIViewPager::Create(section, {.name = "RoleCarousel",
                                                     .anchor = Anchor::TopLeft,
                                                     .pos = {20, -70},
                                                     .size = {980, 330},
                                                     .layoutMode = UIViewPager::LayoutMode::Grid,
                                                     .singlePageCount = 3});
  Node* content = pager->contentRect->node();
  constexpr int kRoles = 8;
  // An empty cell at each end lets the first and last role reach the middle. Page 0 shows Spacer0,
  // Role0 and Role1, with Role0 in the centre. Ten cells seen three at a time give 10 - 3 + 1 = 8
  // pages, one for each role.
  box(content, "Spacer0");
  // The card images are collected here so that the page handler can recolour their outlines later.
  std::array<Image*, kRoles> cards{};
  for (int i = 0; i < kRoles; ++i) {
    Node* cell = box(content, "Role" + std::to_string(i));
    Node* card = panel(cell, {.name = "Card",
                              .size = {-28, -28},
                              .color = Palette::surfaceRaised,
                              .radius = radius::Large,
                              .outline = Palette::outline,
                              .outlineWidth = 3,
                              .blocksClicks = false});
    cards[static_cast<size_t>(i)] = card->getComponent<Image>();
    // The heads go through the theme accents in turn and start over after kThemeCount roles.
    icon(card, {.name = "Head",
                .icon = Icon::Person,
                .size = 120,
                .color = Palette::accentLight(i % Palette::kThemeCount),
                .pos = {0, 30}});
    label(card, {.name = "Name",
                 .text = "Role " + std::to_string(i + 1),
                 .fontSize = type::Label,
                 .style = FontStyle::Bold,
                 .pos = {0, -90},
                 .size = {280, 60}});
  }
  box(content, "Spacer1");
  // There must be as many labels as roles, since each dot stands for one page; change the list
  // together with kRoles.
  pager->uiToggleRoot = toggleRow(section, {.name = "RoleDots",
                                            .labels = {"1", "2", "3", "4", "5", "6", "7", "8"},
                                            .anchor = Anchor::Bottom,
                                            .pos = {0, space::M},
                                            .size = {720, 76}});
  // The chosen card carries the accent; the caption names it.
  auto show = [cards, caption](int page) {
    // Every card is recoloured, not just the chosen one, which also clears the accent from the
    // card chosen before.
    for (int i = 0; i < kRoles; ++i)
      cards[static_cast<size_t>(i)]->outlineColor = i == page ? Palette::accentLight(0) : Palette::outline;
    // Pages count from 0 and the caption from 1, so page 2 reads "Role 3 of 8".
    caption->text = "Role " + std::to_string(page + 1) + " of " + std::to_string(kRoles);
  };
  pager->onPageMoveEnd = show;
  // The handler otherwise runs only when a page move ends, so without this call the gallery would
  // open with an empty caption and no accented card.
  show(0);
  scope->add(pager);
}

// Builds the second page and adds its list and pager to the shared focus scope. The caller hides
// the page afterwards.
Node* buildListsPage(Node* root, FocusScope* scope) {
  Node* page = box(root, "ListsPage");
  const float left = 30, full = 1020;
  Node* songs = section(page, "SongList", "SONG LIST, 1000 ROWS", left, -160, full, 1060);
  Text* status = label(songs, {.name = "Status",
                               .text = "Drag, wheel or keys",
                               .fontSize = type::Caption,
                               .color = Palette::textMuted,
                               .align = TextAnchor::MiddleRight,
                               .anchor = Anchor::TopRight,
                               .pos = {-space::L, -space::S},
                               .size = {520, 48}});
  ScrollList* list = ScrollList::Create(songs, {.name = "Songs",
                                                .anchor = Anchor::TopLeft,
                                                .pos = {20, -70},
                                                .size = {980, 970},
                                                .paddingTop = 4,
                                                .paddingBottom = 4,
                                                .paddingSide = 8});
  // Sits on the page node, above the list and its rows, whose callbacks all hold a pointer to it.
  auto* rows = page->addComponent<GalleryRows>();
  rows->list = list;
  rows->status = status;
  rows->header = list->RegisterCellKind("Header", &GalleryRows::BuildHeader);
  // The builder needs the component for the play button, so it is wrapped in a lambda, while the
  // static BuildHeader can be passed as it is.
  rows->row = list->RegisterCellKind("Row", [rows](Node& parent) { return rows->BuildRow(parent); });
  list->SetDelegate(rows);
  // Both handlers use rows, so the subscriptions are handed to that same component to keep.
  rows->keep(list->onCellActivated.add([rows](int i) { rows->Started(i); }));
  rows->keep(list->onSelectionChanged.add([rows](int i) { rows->Selected(i); }));
  // Comes last because loading calls the delegate, which needs both cell kind ids to be set.
  list->ReloadData(ScrollList::Reload::ToTop);
  scope->add(list);
  scope->defaults({list->node()});

  // The top edge follows from the card above: -160 - 1060 leaves -1220, and a gap of 20 gives
  // -1240.
  Node* carousel = section(page, "Carousel", "CAROUSEL", left, -1240, full, 560);
  Text* caption = label(carousel, {.name = "Caption",
                                   .text = "",
                                   .fontSize = type::Caption,
                                   .color = Palette::textMuted,
                                   .align = TextAnchor::MiddleRight,
                                   .anchor = Anchor::TopRight,
                                   .pos = {-space::L, -space::S},
                                   .size = {400, 48}});
  buildCarousel(carousel, caption, scope);
  return page;
}

}  // namespace

Canvas* BuildUiGallery(Scene& scene) {
  Canvas* cv = kit::canvas(scene, "UiGallery");
  Node* root = cv->node();
  // Created before everything else so that it is drawn behind it.
  panel(root, {.name = "Background",
               .color = Palette::background,
               .radius = 0,
               .gradientBottom = Color::hex(0x0B0918),
               .blocksClicks = false});

  // ---- header
  Node* header = box(root, "Header", Anchor::FillTop, {0, 0}, {0, 150});
  label(header, {.name = "Title",
                 .text = "Railbeat UI kit",
                 .fontSize = type::Title,
                 .style = FontStyle::Bold,
                 .align = TextAnchor::MiddleLeft,
                 .anchor = Anchor::Left,
                 .pos = {30, -10},
                 .size = {520, 110},
                 .bestFit = true,
                 .shadow = true});
  // Positions are right edges measured from the right side. The diamonds take up 30 to 230, so the
  // gold starts at 250 and leaves 20 between them.
  currency(header, {.name = "Gold",
                    .icon = Icon::Coin,
                    .value = 12345,
                    .anchor = Anchor::Right,
                    .pos = {-250, -10},
                    .size = {250, 80},
                    .onAdd = [] {}});
  currency(header, {.name = "Diamonds",
                    .icon = Icon::Diamond,
                    .value = 320,
                    .anchor = Anchor::Right,
                    .pos = {-30, -10},
                    .size = {200, 80}});

  // Two pages: the kit's widgets, and the scroll list with the carousel.
  Node* kitPage = box(root, "KitPage");
  const float left = 30, gap = 14, full = 1020;
  // Top edge of the next card. After each block it drops by that card's height plus the gap: -160,
  // -474, -702, -1136, -1400, -1670. The height is written both in the section() call and in the
  // step after the block, so the two must be changed together.
  float y = -160;

  // ---- palette and type
  {
    Node* pal = section(kitPage, "Palette", "PALETTE", left, y, 500, 300);
    // Indexed by theme below, so it needs at least kThemeCount entries.
    const char* names[] = {"Main", "Partner", "Both"};
    for (int t = 0; t < Palette::kThemeCount; ++t) {
      // Each theme takes a column of 150. Its two swatches of 60 with 6 between them span 126,
      // which is also the width of the name below them.
      float x = 40 + 150.f * static_cast<float>(t);
      swatch(pal, std::string(names[t]) + "Light", Palette::accentLight(t), x, -72, 60);
      swatch(pal, std::string(names[t]) + "Dark", Palette::accentDark(t), x + 66, -72, 60);
      label(pal, {.name = std::string(names[t]) + "Name",
                  .text = names[t],
                  .fontSize = type::Micro,
                  .color = Palette::textSecondary,
                  .anchor = Anchor::TopLeft,
                  .pos = {x, -136},
                  .size = {126, 36}});
    }
    const std::array<Color, 7> neutrals = {Palette::background, Palette::surfaceRaised, Palette::outline, Palette::gold,
                                           Palette::diamond,    Palette::danger,        Palette::success};
    // Squares of 52 at steps of 62 leave gaps of 10; the seventh starts at 412 and ends at 464,
    // inside the card's 500.
    for (size_t i = 0; i < neutrals.size(); ++i)
      swatch(pal, "Neutral" + std::to_string(i), neutrals[i], 40 + 62.f * static_cast<float>(i), -196, 52);

    // Takes what the palette card leaves of the row: 1020 - 500 - 14 = 506, so its right edge
    // lines up with the full-width cards.
    Node* typ = section(kitPage, "Type", "TYPE", left + 500 + gap, y, full - 500 - gap, 300);
    struct Sample {
      const char* name;
      const char* text;
      float size;
      FontStyle style;
    };
    const Sample samples[] = {{"Display", "98,765", type::Display * 0.55f, FontStyle::Bold},
                              {"Heading", "Heading", type::Heading, FontStyle::Bold},
                              {"Body", "Body text for rows", type::Body, FontStyle::Regular},
                              {"Caption", "Caption and hints", type::Caption, FontStyle::Regular}};
    // Top of the next sample. It drops by the same 1.25 times the font size that is used as the
    // label's height, so samples of different sizes stack without overlapping.
    float ty = -50;
    for (const Sample& s : samples) {
      label(typ, {.name = s.name,
                  .text = s.text,
                  .fontSize = s.size,
                  .style = s.style,
                  .align = TextAnchor::MiddleLeft,
                  .anchor = Anchor::TopLeft,
                  .pos = {40, ty},
                  .size = {440, s.size * 1.25f}});
      ty -= s.size * 1.25f;
    }
  }
  y -= 300 + gap;

  // ---- icons
  {
    Node* icons = section(kitPage, "Icons", "ICONS", left, y, full, 214);
    int i = 0;
    for (Icon ic : allIcons()) {
      // Fourteen icons to a row: icon 13 lands at x = 40 + 884 = 924, and icon 14 goes back to 40
      // on the second row, at y = -142. The card's height of 214 has room for two rows, so more
      // than 28 icons need a taller card.
      float x = 40 + 68.f * static_cast<float>(i % 14);
      float iy = -64 - 78.f * static_cast<float>(i / 14);
      // Reward icons, diamonds and hearts get their own colours; any other icon, including a newly
      // added one, falls through to the plain text colour.
      Color c = ic == Icon::Coin || ic == Icon::Star || ic == Icon::Crown || ic == Icon::Trophy ? Palette::gold
                : ic == Icon::Diamond                                                           ? Palette::diamond
                : ic == Icon::Heart                                                             ? Palette::danger
                                                                                                : Palette::textPrimary;
      icon(icons,
           {.name = iconName(ic), .icon = ic, .size = 54, .color = c, .anchor = Anchor::TopLeft, .pos = {x, iy}});
      ++i;
    }
  }
  y -= 214 + gap;

  // ---- buttons
  Button* pressed = nullptr;
  {
    Node* b = section(kitPage, "Buttons", "BUTTONS", left, y, full, 420);
    // The sample buttons have empty click handlers: they can be pressed to see how they react, but
    // nothing follows.
    button(b, {.name = "PlayButton",
               .text = "Play",
               .icon = Icon::Play,
               .anchor = Anchor::TopLeft,
               .pos = {40, -64},
               .size = {460, 120},
               .onClick = [] {}});
    button(b, {.name = "SongsButton",
               .text = "Songs",
               .icon = Icon::Music,
               .style = ButtonStyle::Secondary,
               .anchor = Anchor::TopLeft,
               .pos = {520, -64},
               .size = {460, 120},
               .onClick = [] {}});
    button(b, {.name = "FreeButton",
               .text = "Free",
               .icon = Icon::Video,
               .style = ButtonStyle::Video,
               .anchor = Anchor::TopLeft,
               .pos = {40, -200},
               .size = {300, 110},
               .onClick = [] {}});
    button(b, {.name = "BuyButton",
               .text = "500",
               .icon = Icon::Coin,
               .style = ButtonStyle::Gold,
               .anchor = Anchor::TopLeft,
               .pos = {360, -200},
               .size = {300, 110},
               .onClick = [] {}});
    button(b, {.name = "LockedButton",
               .text = "Locked",
               .icon = Icon::Lock,
               .anchor = Anchor::TopLeft,
               .pos = {680, -200},
               .size = {300, 110},
               .interactable = false});
    // Kept so that the driver can hold it down from its start().
    pressed = button(b, {.name = "PressedButton",
                         .text = "Pressed",
                         .theme = 1,
                         .anchor = Anchor::TopLeft,
                         .pos = {40, -322},
                         .size = {300, 100},
                         .fontSize = type::Label,
                         .onClick = [] {}});
    button(b, {.name = "RetryButton",
               .text = "Retry",
               .icon = Icon::Replay,
               .style = ButtonStyle::Danger,
               .anchor = Anchor::TopLeft,
               .pos = {360, -322},
               .size = {300, 100},
               .fontSize = type::Label,
               .onClick = [] {}});
    const std::array<std::pair<const char*, Icon>, 3> round = {
        {{"PauseButton", Icon::Pause}, {"SettingsButton", Icon::Settings}, {"CloseButton", Icon::Close}}};
    // Buttons of 96 at steps of 104 leave 8 between them: 680, 784 and 888.
    for (size_t i = 0; i < round.size(); ++i)
      button(b, {.name = round[i].first,
                 .icon = round[i].second,
                 .style = ButtonStyle::Round,
                 .anchor = Anchor::TopLeft,
                 .pos = {680 + 104.f * static_cast<float>(i), -322},
                 .size = {96, 96},
                 .onClick = [] {}});
  }
  y -= 420 + gap;

  // ---- toggles, progress, stars
  Image* progress = nullptr;
  {
    Node* t = section(kitPage, "Controls", "TOGGLES AND PROGRESS", left, y, full, 250);
    toggleRow(t, {.name = "ModeToggles",
                  .labels = {"Normal", "Endless"},
                  .anchor = Anchor::TopLeft,
                  .pos = {40, -64},
                  .size = {460, 100}});
    UIToggleRoot* sound = toggleRow(t, {.name = "SoundToggles",
                                        .labels = {"Music", "Sound", "Vibrate"},
                                        .type = ToggleType::CheckBox,
                                        .theme = 1,
                                        .anchor = Anchor::TopLeft,
                                        .pos = {520, -64},
                                        .size = {460, 100}});
    // Turns on the first two boxes and leaves the third off, so both states can be seen. The size
    // check keeps the loop in range if the labels are cut down.
    for (size_t i = 0; i < 2 && i < sound->m_Toggles.size(); ++i) sound->m_Toggles[i]->setIsOn(true);
    // The 0.65 lasts only until the driver's first update, which sets the fill from its own timer.
    progress = progressBar(t, {.name = "SongProgress",
                               .value = 0.65f,
                               .theme = 2,
                               .anchor = Anchor::TopLeft,
                               .pos = {40, -196},
                               .size = {460, 40}});
    stars(t, {.name = "Stars", .count = 3, .lit = 2, .size = 64, .anchor = Anchor::TopLeft, .pos = {540, -176}});
    stars(t, {.name = "Crowns",
              .count = 3,
              .lit = 1,
              .size = 64,
              .anchor = Anchor::TopLeft,
              .pos = {770, -176},
              .litIcon = Icon::Crown});
  }
  y -= 250 + gap;

  // ---- badges and motion
  auto* driver = root->addComponent<GalleryDriver>();
  driver->pressed = pressed;
  driver->progress = progress;
  {
    Node* b = section(kitPage, "Badges", "BADGES", left, y, 420, 256);
    Button* gift = button(b, {.name = "GiftButton",
                              .icon = Icon::Gift,
                              .style = ButtonStyle::Round,
                              .anchor = Anchor::TopLeft,
                              .pos = {40, -90},
                              .size = {110, 110},
                              .onClick = [] {}});
    badge(gift->node(), {.count = 3});
    Button* daily = button(b, {.name = "DailyButton",
                               .icon = Icon::Calendar,
                               .style = ButtonStyle::Round,
                               .anchor = Anchor::TopLeft,
                               .pos = {170, -90},
                               .size = {110, 110},
                               .onClick = [] {}});
    redDot(daily->node());
    Button* roles = button(b, {.name = "RolesButton",
                               .icon = Icon::Person,
                               .style = ButtonStyle::Round,
                               .anchor = Anchor::TopLeft,
                               .pos = {300, -90},
                               .size = {110, 110},
                               .onClick = [] {}});
    // A count too large to be shown in full; the hint below names the result, 99+.
    badge(roles->node(), {.count = 120});
    label(b, {.name = "Hint",
              .text = "3, a red dot, 99+",
              .fontSize = type::Caption,
              .color = Palette::textMuted,
              .anchor = Anchor::TopLeft,
              .pos = {40, -210},
              .size = {340, 50}});

    Node* m = section(kitPage, "Motion", "MOTION", left + 420 + gap, y, full - 420 - gap, 256);
    driver->score = countUp(m, {.name = "Score",
                                .value = 0,
                                .fontSize = type::Display * 0.7f,
                                .color = Palette::gold,
                                .anchor = Anchor::TopLeft,
                                .pos = {40, -50},
                                .size = {300, 90}});
    Node* dot = panel(m, {.name = "Swing",
                          .anchor = Anchor::TopLeft,
                          .pos = {360, -90},
                          .size = {56, 56},
                          .color = Palette::accentLight(1),
                          .radius = 28,
                          .blocksClicks = false});
    // The node stays inactive until the animation's fields are set, so the component does not come
    // to life half configured.
    dot->setActive(false);
    auto* swing = dot->addComponent<UIAnimation>();
    swing->animationMode = UIAnimation::AnimatonModeEnum::Move;
    swing->playMode = UIAnimation::PlayMode::PingPong;
    swing->targetRect = dot->rectTransform();
    // Matches the panel's own position, so the dot starts where it was placed and travels 140 to
    // the right.
    swing->originPos = {360, -90};
    swing->finalPos = {500, -90};
    swing->time = 1.2f;
    dot->setActive(true);
    driver->swing = swing;
    driver->tip = tips(m, {.name = "VideoTips",
                           .text = "Video not ready yet",
                           .anchor = Anchor::Bottom,
                           .pos = {0, 16},
                           .size = {520, 88},
                           .hideAfter = 2.4f});
  }
  y -= 256 + gap;

  // ---- a scratch card: the prize under a foil cover the pointer rubs off
  {
    Node* sc = section(kitPage, "Scratch", "SCRATCH CARD", left, y, full, 140);
    label(sc, {.name = "Hint",
               .text = "Rub it, or hold Space",
               .fontSize = type::Caption,
               .color = Palette::textMuted,
               .align = TextAnchor::MiddleLeft,
               .anchor = Anchor::TopLeft,
               .pos = {space::L, -64},
               .size = {360, 50}});
    // Shared by the prize and its cover, which also have the same anchor and position, so the foil
    // lies exactly over the prize. Change the placement of both together.
    const Vec2 size{580, 100};
    Node* prize = panel(sc, {.name = "Prize",
                             .anchor = Anchor::TopRight,
                             .pos = {-space::S, -19},
                             .size = size,
                             .color = Palette::gold,
                             .radius = radius::Small,
                             .gradientBottom = Palette::goldDark,
                             .blocksClicks = false});
    icon(prize, {.name = "Coin",
                 .icon = Icon::Coin,
                 .size = 72,
                 .color = Palette::surface,
                 .anchor = Anchor::Left,
                 .pos = {150, 0}});
    label(prize, {.name = "Amount",
                  .text = "+500",
                  .fontSize = type::Heading * 1.3f,
                  .style = FontStyle::Bold,
                  .color = Palette::surface,
                  .align = TextAnchor::MiddleLeft,
                  .anchor = Anchor::Left,
                  .pos = {240, 0},
                  .size = {260, 100}});
    // Made after the prize so that it is drawn on top and hides it until it is rubbed off.
    Node* cover = box(sc, "ScratchCard", Anchor::TopRight, {-space::S, -19}, size);
    cover->addComponent<Image>()->cornerRadius = radius::Small;
    driver->scratch = cover->addComponent<ScratchSurface>(ScratchSurfaceDesc{.brushRadius = 30});
  }

  // One scope serves both pages and the page toggles, so keyboard focus is handled in a single
  // place.
  auto* scope = root->addComponent<FocusScope>();
  Node* listsPage = buildListsPage(root, scope);
  // The kit page is left active, so this makes it the page the gallery opens on.
  listsPage->setActive(false);
  // The order of the labels is the order of the indices in onSelect: 0 shows the kit and 1 the
  // lists. The row belongs to the root and not to a page, so it stays visible whichever page is
  // hidden.
  UIToggleRoot* pages = toggleRow(root, {.name = "GalleryPages",
                                         .labels = {"Kit", "Lists"},
                                         .anchor = Anchor::Bottom,
                                         .pos = {0, 8},
                                         .size = {520, 76},
                                         .onSelect = [kitPage, listsPage](int i) {
                                           kitPage->setActive(i == 0);
                                           listsPage->setActive(i == 1);
                                         }});
  for (XUIToggle* t : pages->m_Toggles) scope->add(t);
  return cv;
}

}  // namespace rb
