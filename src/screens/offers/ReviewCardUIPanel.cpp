/*
 * Collects a star rating and one optional line of text in a card built once, hidden, and shown
 * through Open. Clicks and typed input change stars_ and text_, and Redraw then copies that state
 * to the icons, the line and the Submit button. Submitting and cancelling both go through Close,
 * which hides the card and hands the result to the callback given to Open. The small focus control
 * at the top lets Enter in the text line reach the same SubmitClick as the button.
 */
#include "screens/offers/ReviewCardUIPanel.h"

#include "platform/core/Input.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "ui/Focus.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// Build and Redraw both show this text in muted colour while nothing is typed. It never enters
// text_, so it cannot be submitted as a review.
constexpr const char* kInvitation = "Tell us more (optional)";

// The typing line as a focus control: while it has the focus, Space is a character of the
// line (it comes as typed text) rather than a press, and Enter submits.
class ReviewTextLine : public Behaviour, public FocusKeys {
 public:
  // Not owned; Build sets it right after adding the component, and a press before that does
  // nothing.
  ReviewCardUIPanel* card = nullptr;
  bool FocusAvailable() const override { return true; }
  bool FocusKey(Key) override { return false; }
  // A focus press counts here only when Enter is the key behind it, so a space typed in the line
  // cannot submit the card.
  void FocusPress() override {
    if (card && Input::keyPressed(Key::Enter)) card->SubmitClick();
  }
};

// The byte length of the UTF-8 sequence led by `c` (1 for a stray byte).
size_t SequenceLength(unsigned char c) { return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

// Counts characters by skipping UTF-8 continuation bytes, which have the form 10xxxxxx. "né" is
// the three bytes 6E C3 A9 and counts as 2.
int CountChars(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// Takes one UTF-8 sequence at a time off the front of the typed text, so the limit counts
// characters rather than bytes and never cuts a character in half. Whatever is left once the line
// is full is dropped.
void ReviewCardUIPanel::AppendTyped(std::string& line, std::string_view typed) {
  int chars = CountChars(line);
  while (!typed.empty() && chars < kReviewTextMaxChars) {
    // The lead byte may promise more bytes than were typed; the min keeps the sequence within the
    // text that is there.
    const size_t n = std::min(SequenceLength(static_cast<unsigned char>(typed[0])), typed.size());
    const std::string_view seq = typed.substr(0, n);
    typed.remove_prefix(n);
    // Whatever it is, the review's own cleaning says whether it may stand inside a line: a
    // control character or a broken sequence does not come through unchanged.
    const std::string inside = "x" + std::string(seq) + "x";
    // A refused sequence is already removed from typed, so the loop still advances, and it uses up
    // none of the character limit.
    if (CleanReviewText(inside) != inside) continue;
    line += seq;
    ++chars;
  }
}

// Drops trailing continuation bytes first and then the byte that leads them. For "né" it pops A9,
// then C3, and leaves "n"; an empty line stays empty.
void ReviewCardUIPanel::EraseLast(std::string& line) {
  while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
  if (!line.empty()) line.pop_back();
}

bool ReviewCardUIPanel::IsOpen() const { return node()->activeSelf(); }

void ReviewCardUIPanel::Open(std::function<void(const ReviewCardResult&)> done) {
  // A card still open from an earlier flow is closed first: each flow hears its own end.
  if (IsOpen() && done_) Close({});
  // Stored only after the earlier card has closed, because Close takes whatever callback done_
  // holds at that moment.
  done_ = std::move(done);
  stars_ = 0;
  text_.clear();
  node()->setActive(true);
  node()->setAsLastSibling();
  Redraw();
}

void ReviewCardUIPanel::StarClick(int value) {
  if (value < 1 || value > 5) return;
  stars_ = value;
  Redraw();
}

void ReviewCardUIPanel::SubmitClick() {
  // The disabled button does not cover Enter in the text line, which calls this directly, so the
  // need for at least one star is checked again here.
  if (!IsOpen() || stars_ < 1) return;
  Close({.submitted = true, .stars = stars_, .text = text_});
}

void ReviewCardUIPanel::CancelClick() {
  if (IsOpen()) Close({});
}

// The callback is moved out and the card's state cleared before it runs. A callback that opens the
// card again therefore finds it closed, and the new callback and text are not wiped afterwards.
void ReviewCardUIPanel::Close(const ReviewCardResult& result) {
  node()->setActive(false);
  auto done = std::move(done_);
  done_ = nullptr;
  text_.clear();
  if (done) done(result);
}

// Brings the widgets in line with stars_ and text_, so each change to either while the card is
// open has to be followed by a call. With stars_ at 3, icons 0, 1 and 2 are lit.
void ReviewCardUIPanel::Redraw() {
  for (size_t i = 0; i < starIcons.size(); ++i) {
    if (!starIcons[i]) continue;
    const bool lit = static_cast<int>(i) < stars_;
    starIcons[i]->text = kit::glyph(lit ? kit::Icon::Star : kit::Icon::StarOutline);
    starIcons[i]->color = lit ? kit::Palette::gold : kit::Palette::textMuted;
  }
  if (textLine) {
    textLine->text = text_.empty() ? kInvitation : text_;
    textLine->color = text_.empty() ? kit::Palette::textMuted : kit::Palette::textPrimary;
  }
  if (submitButton) submitButton->interactable = stars_ > 0;
}

void ReviewCardUIPanel::update() {
  if (!IsOpen()) return;
  bool changed = false;
  if (!Input::typedText().empty()) {
    AppendTyped(text_, Input::typedText());
    changed = true;
  }
  // Handled after the typed text, so when both arrive in one frame Backspace removes the last
  // character just added.
  if (Input::keyPressed(Key::Backspace) && !text_.empty()) {
    EraseLast(text_);
    changed = true;
  }
  if (changed) Redraw();
  // Comes last because cancelling clears the text. The key is claimed through TakeKey only when
  // Escape was really pressed.
  if (Input::keyPressed(Key::Escape) && focus::TakeKey(node())) CancelClick();
}

ReviewCardUIPanel* ReviewCardUIPanel::Build(Node* parent) {
  using namespace kit;
  Node* root = box(parent, "ReviewCard");
  auto* c = root->addComponent<ReviewCardUIPanel>();
  scrim(root);
  Node* body = card(root, {.name = "Card", .title = "Write a review", .size = {920, 980}, .accentStripe = true});
  label(body, {.name = "Question",
               .text = "How do you like Railbeat?",
               .fontSize = type::Body,
               .color = Palette::textSecondary,
               .pos = {0, 300},
               .size = {800, 80}});
  for (int i = 0; i < 5; ++i) {
    // Each button's handler captures its own value from 1 to 5. The slots are 150 apart around the
    // centre, at x of -300, -150, 0, 150 and 300.
    const int value = i + 1;
    Node* slot =
        box(body, "Star" + std::to_string(value), Anchor::Center, {static_cast<float>(i - 2) * 150.f, 170}, {140, 140});
    c->starButtons[static_cast<size_t>(i)] = button(slot, {.name = "StarButton",
                                                           .style = ButtonStyle::Ghost,
                                                           .anchor = Anchor::Fill,
                                                           .size = {0, 0},
                                                           .onClick = [c, value] { c->StarClick(value); }});
    c->starIcons[static_cast<size_t>(i)] =
        icon(slot, {.name = "StarIcon", .icon = Icon::StarOutline, .size = 120, .color = Palette::textMuted});
  }
  Node* field = kit::panel(body, {.name = "TextField",
                                  .anchor = Anchor::Center,
                                  .pos = {0, -20},
                                  .size = {800, 150},
                                  .color = Palette::surface,
                                  .radius = radius::Medium,
                                  .outline = Palette::outline,
                                  .outlineWidth = 3,
                                  .blocksClicks = false});
  c->textLine = label(field, {.name = "TextLine",
                              .text = kInvitation,
                              .fontSize = type::Label,
                              .color = Palette::textMuted,
                              .align = TextAnchor::MiddleLeft,
                              .size = {760, 130},
                              .bestFit = true});
  auto* line = field->addComponent<ReviewTextLine>();
  line->card = c;
  c->submitButton = button(body, {.name = "SubmitButton",
                                  .text = "Submit",
                                  .style = ButtonStyle::Primary,
                                  .anchor = Anchor::Bottom,
                                  .pos = {180, 70},
                                  .size = {380, 140},
                                  .onClick = [c] { c->SubmitClick(); }});
  c->cancelButton = button(body, {.name = "CancelButton",
                                  .text = "Not now",
                                  .style = ButtonStyle::Ghost,
                                  .anchor = Anchor::Bottom,
                                  .pos = {-220, 70},
                                  .size = {340, 140},
                                  .onClick = [c] { c->CancelClick(); }});
  // The order of add is stars, text line, Not now, Submit, and the text field is the default.
  auto* scope = root->addComponent<FocusScope>();
  for (Button* b : c->starButtons) scope->add(b);
  scope->add(line).add(c->cancelButton).add(c->submitButton).defaults({field});
  root->setActive(false);
  return c;
}

}  // namespace rb
