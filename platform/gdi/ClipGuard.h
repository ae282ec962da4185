#pragma once
// Inside the context: how a drawing step keeps to the clip. The step draws as it would
// unclipped; the guard, made before it with the step's bounds, keeps the pixels of those
// bounds that no clip rectangle holds and puts them back when the step ends. A step that
// lies within one clip rectangle (a paint's copy of its own update rectangle) costs nothing.
#include "platform/gdi/CDC.h"

#include <cstdint>
#include <vector>

class CDC::ClipGuard {
public:
    ClipGuard(CDC& dc, long long left, long long top, long long right, long long bottom);
    ~ClipGuard();
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;

private:
    BitmapSurface* m_surface = nullptr;
    const std::vector<RECT>* m_clip = nullptr;
    long long m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    std::vector<std::uint32_t> m_saved;
};
