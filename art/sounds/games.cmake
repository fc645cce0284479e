# The activities' effects and music, rendered like the common sounds by
# tidelet_sound() (defined in art/CMakeLists.txt). Each list below is in the
# order the activity's sound list names them. tidelet_sound() collects into
# TIDELET_SOUND_FILES: kept aside here so these files get a target of their own.
set(tidelet_sound_files_before ${TIDELET_SOUND_FILES})
set(TIDELET_SOUND_FILES "")

# Bread catch: the sound list's effects by number (move, catch, big catch,
# burnt catch, gauge full, happy ending, gauge empty, bad ending), then music.
foreach(name move catch catch_big catch_burnt gauge_full gauge_empty)
  tidelet_sound(games/bread/${name}.recipe "gamescenes/games/bread/sounds/${name}")
endforeach()
foreach(name ending_happy ending_bad bgm)
  tidelet_sound(games/bread/${name}.recipe "gamescenes/games/bread/sounds/${name}" OGG)
endforeach()

# Bubble tap: touch sounds by taps left (touch_0 is the last tap's burst), the
# random small pops, the animations' default tap, the score bubble's pop, music.
foreach(name touch_0 touch_1 touch_2 pop_01 pop_02 pop_03 pop_04 tap endingpop)
  tidelet_sound(games/bubbletap/${name}.recipe "gamescenes/games/bubbletap/sounds/${name}")
endforeach()
tidelet_sound(games/bubbletap/bgm.recipe "gamescenes/games/bubbletap/sounds/bgm" OGG)

# Card flip: clap, flip, reset, turn, wrong, then music.
foreach(name clap flip reset turn wrong)
  tidelet_sound(games/cardflip/${name}.recipe "gamescenes/games/cardflip/sounds/${name}")
endforeach()
tidelet_sound(games/cardflip/bgm.recipe "gamescenes/games/cardflip/sounds/bgm" OGG)

add_custom_target(tidelet_assets_games_sounds ALL DEPENDS ${TIDELET_SOUND_FILES})
tidelet_asset_target(tidelet_assets_games_sounds)
set(TIDELET_SOUND_FILES ${tidelet_sound_files_before})
