// The 512 by 512 canvas Glimpser shows, and its quarter turns.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "viewer/turn.h"

namespace viewer {

// The canvas for the file at path (empty: the canvas stays empty): the
// background colour, and the file's picture framed and fitted inside it.
// Null only when GDI cannot make the canvas at all.
HBITMAP buildPreviewCanvas(const std::wstring& path, int32_t width, int32_t height, HBRUSH background);

// A turned copy of canvas, or null when it cannot be made; the caller keeps
// the old canvas then, and deletes it otherwise.
HBITMAP rotateCanvas(HDC dc, HBITMAP canvas, Turn turn);

}  // namespace viewer
