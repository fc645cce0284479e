# Running race: start button, countdown, a counted tap, the child's finish,
# the score board, then the music.
foreach(name start countdown move goalline score bgm)
  tidelet_sound(games/running/${name}.recipe "gamescenes/games/running/sounds/${name}")
endforeach()
