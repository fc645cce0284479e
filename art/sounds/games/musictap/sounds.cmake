# Music tap: each stage's characters by stage and number (the stage's sound
# list names them in number order), then the music.
foreach(name s01_1_whale s01_2_mascot s01_3_octopus s01_4_starfish s01_5_crab
             s02_1_fish s02_2_turtle s02_3_jellyfish s02_4_seahorse s02_5_crab
             s03_1_mascot s03_2_whale s03_3_seahorse s03_4_starfish s03_5_jellyfish bgm)
  tidelet_sound(games/musictap/${name}.recipe "gamescenes/games/musictap/sounds/${name}")
endforeach()
