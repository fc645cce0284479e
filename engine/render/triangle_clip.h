// Cuts triangles to a rectangle before they reach the renderer. A triangle
// with corners millions of pixels away (a camera zoomed in to a tiny size)
// makes software rasterizers work on its whole extent: a 2-second script took
// 56 s and 3.8 GB. Only the part inside is kept, with texture coordinates and
// colours interpolated along the cut edges, so the picture stays the same.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_device.h"

namespace engine {

/// Whether every vertex is finite and within `reach` (a rectangle, usually a
/// few times the target); such geometry needs no cutting.
bool GeometryWithin(const Vertex* vertices, int count, Rect reach);

/// Cuts an axis-aligned quad (corners top-left, top-right, bottom-right,
/// bottom-left, texture coordinates lined up with them, as DrawQuad makes for
/// unrotated pictures) to `bounds`, in place, keeping it a quad so the
/// renderer can still copy it as a rectangle. False when the quad is not of
/// that shape; true with `empty` set when nothing of it lies inside.
bool ClipAxisAlignedQuad(Vertex (&quad)[4], Rect bounds, bool& empty);

/// Appends to `out` the parts of the triangles (three vertices each, through
/// `indices` when given) that lie inside `bounds`, as a plain triangle list.
/// Triangles with a non-finite or out-of-range index are dropped.
void ClipTriangles(const Vertex* vertices, int count, const int* indices, int indexCount, Rect bounds,
                   std::vector<Vertex>& out);

}  // namespace engine
