# The video zone's and the player's pictures (art/README.md lists them).
set(V "gamescenes/video/images")
tidelet_image(art/zone_bg.svg "${V}/bg")

# One icon per video: its sea friend on its beach (the same as in the video).
function(video_icon name file piece sky sea sun)
  cmake_parse_arguments(I "" "SCALE" "" ${ARGN})
  set(scale "")
  if(I_SCALE)
    set(scale "scale=${I_SCALE}")
  endif()
  tidelet_image(art/icon.svg "${V}/icon_${name}" SET file=${file} piece=${piece} "sky=${sky}" "sea=${sea}" "sun=${sun}" ${scale})
  set(TIDELET_IMAGE_FILES ${TIDELET_IMAGE_FILES} PARENT_SCOPE)
endfunction()
video_icon(dance     mascot    mascot       "#9FE6FF" "#2FA8E0" "#FFD93C" SCALE 0.5)
video_icon(whale     whale     whale        "#A9E2FF" "#3C9BE0" "#FFE066")
video_icon(crab      crab      crab         "#B5ECFF" "#35B3D8" "#FFC93C")
video_icon(fish      fish      fish         "#8EDCFB" "#2C9AD6" "#FFE38A")
video_icon(jellyfish jellyfish jellyfish    "#CDBEFF" "#5A8CE6" "#FFF2B0")
video_icon(octopus   octopus   octopus      "#FFC6BC" "#3FA7D6" "#FFD23C")
video_icon(seahorse  seahorse  seahorse     "#A5EDD4" "#2BB3A8" "#FFE066" SCALE 0.55)
video_icon(starfish  starfish  starfish     "#3A5A98" "#1E5A9E" "#FFF6C8")
video_icon(turtle    turtle    turtle       "#BDEBFF" "#33A6C9" "#FFCF3C")
video_icon(bubbles   bubble    bubble-shell "#98E1FF" "#38A8E8" "#FFE066" SCALE 0.5)

# Bars (drawn sliced), the time bar's handle and the panels behind the controls.
tidelet_image(art/bar.svg "${V}/bar_track" WIDTH 120 SET w=120 h=36 iw=110 ih=26 r=13 "fill=#FFFFFF")
tidelet_image(art/bar.svg "${V}/bar_fill" WIDTH 120 SET w=120 h=36 iw=110 ih=26 r=13 "fill=#6CCB5F")
tidelet_image(art/bar.svg "${V}/bar_buffer" WIDTH 120 SET w=120 h=36 iw=110 ih=26 r=13 "fill=#BFE9FF")
tidelet_image(art/bar.svg "${V}/bar_time" WIDTH 120 SET w=120 h=36 iw=110 ih=26 r=13 "fill=#FFC93C")
tidelet_image(art/handle.svg "${V}/handle")
tidelet_image(art/panel.svg "${V}/panel" SET w=240 h=140 iw=236 ih=136 r=40)

# The player's round buttons, as the common ones are drawn.
set(round "../../../art/images/common/round_button.svg")
foreach(button play pause)
  tidelet_image(${round} "${V}/btn_${button}" SET icon=${button} "face=#FF6F61" "edge=#D0463F" state=normal)
  tidelet_image(${round} "${V}/btn_${button}_pressed" SET icon=${button} "face=#FF6F61" "edge=#D0463F" state=pressed)
endforeach()
