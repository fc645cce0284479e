// Making a picture smaller for the size it is drawn at: a picture drawn at a
// fraction of its file's size need not take its file's memory, and one made
// smaller with a proper filter looks better drawn one to one than a large
// picture sampled bilinearly (which skips texels below half size).
#pragma once

#include "engine/render/image.h"

namespace engine {

/// The picture at w x h, each new pixel the average of the source area it covers (a box filter
/// over exact pixel fractions), with colours weighted by alpha so that transparent pixels lend
/// no colour to the edges of what they surround. Meant for making pictures smaller; a larger
/// size repeats pixels. An empty picture or a size of 0 or less gives an empty picture.
Image ResizeArea(const Image& source, int w, int h);

}  // namespace engine
