# The pictures of the game that its software-centre entry shows. Each is the last frame of a
# headless run of the real program over a fresh data folder, drawn offscreen as the screen tests
# draw theirs; the run's widget dump must show the named widget, so a change of the game's flow
# fails the build instead of shipping a picture of the wrong screen. --debug leaves the
# first-run guide and the interstitial adverts out of the pictures (players see them once or
# between songs, not on these screens). A returning player's first showing of the home screen
# opens the day's login reward by itself, and its claim the board game: each run claims it (the
# controller's south button) and closes the board (Escape) before it goes on.
# Read by packaging/CMakeLists.txt (names, sizes, captions) and by TakeScreenshots.cmake (runs).
set(RB_SHOT_SIZE 540x960)
set(RB_SHOTS home level results)

set(RB_SHOT_home_CAPTION "The home screen: the song of the moment on its card, ready to play")
set(RB_SHOT_home_ARGS --seconds 5.5)
set(RB_SHOT_home_SCRIPT "at 1 pad south\nat 3.5 key escape")
set(RB_SHOT_home_SHOWS "InternalStartPlayUIPanel/Start/SongCard/MusicName")

set(RB_SHOT_level_CAPTION "Playing a song: hop between the lanes to land on each note, right on the beat")
set(RB_SHOT_level_ARGS --song NeonCauseway --auto --seconds 27.5)
set(RB_SHOT_level_SCRIPT "at 1 pad south\nat 3.5 key escape\nat 4.5 tap")
set(RB_SHOT_level_SHOWS "ProgressScoreUIPanel/scoreTextBG/Score")

set(RB_SHOT_results_CAPTION "A song complete: its stars, the score and the gold to collect")
set(RB_SHOT_results_ARGS --auto --seconds 88.5)
set(RB_SHOT_results_SCRIPT "at 1 pad south\nat 3.5 key escape\nat 4.5 tap")
set(RB_SHOT_results_SHOWS "SettlementUIPanel/TitleText")
