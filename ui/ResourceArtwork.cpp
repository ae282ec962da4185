#include "res/LoadResourceBitmap.h"
#include "ui/ScreenArtwork.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Pictures are decoded once and kept: every frame needs the same few.
class CachedResourceArtwork : public ScreenArtwork {
public:
    CBitmap* Picture(int id) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto found = m_pictures.find(id);
        if (found != m_pictures.end())
            return found->second.get();
        auto picture = std::make_unique<CBitmap>();
        if (!LoadResourceBitmap(*picture, id))
            picture.reset(); // remembered as missing: the embedded set never changes
        return m_pictures.emplace(id, std::move(picture)).first->second.get();
    }

private:
    std::mutex m_lock;
    std::map<int, std::unique_ptr<CBitmap>> m_pictures;
};

// The pixels go; the picture keeps its size (the layouts read it) and its address (a base's
// key holds it).
void LetGoOfPixels(CBitmap& picture)
{
    if (const auto& surface = picture.Surface())
        surface->pixels = PixelStore();
}

// Hands freed pages back to the system: a large picture freed in the middle of the heap
// would otherwise stay resident.
void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

ScreenArtwork& ResourceArtwork()
{
    static CachedResourceArtwork artwork;
    return artwork;
}

struct DashboardArtwork::Impl {
    struct Entry {
        int id = 0;
        std::unique_ptr<CBitmap> picture; // null: the set has no such picture
        bool letGo = false;
    };
    std::map<int, Entry> pictures;

    Entry* Find(const CBitmap* picture)
    {
        for (auto& [id, entry] : pictures)
            if (entry.picture.get() == picture)
                return &entry;
        return nullptr;
    }
};

DashboardArtwork::DashboardArtwork() : m_impl(std::make_unique<Impl>()) {}

DashboardArtwork::~DashboardArtwork() = default;

CBitmap* DashboardArtwork::Picture(int id)
{
    auto found = m_impl->pictures.find(id);
    if (found != m_impl->pictures.end())
        return found->second.picture.get();
    Impl::Entry entry;
    entry.id = id;
    entry.picture = std::make_unique<CBitmap>();
    if (!LoadResourceBitmap(*entry.picture, id))
        entry.picture.reset(); // remembered as missing: the embedded set never changes
    return m_impl->pictures.emplace(id, std::move(entry)).first->second.picture.get();
}

void DashboardArtwork::Ready(std::span<const CBitmap* const> pictures)
{
    for (const CBitmap* picture : pictures) {
        Impl::Entry* entry = picture ? m_impl->Find(picture) : nullptr;
        if (entry && entry->letGo) {
            LoadResourceBitmap(*entry->picture, entry->id);
            entry->letGo = false;
        }
    }
}

void DashboardArtwork::BaseDrawn(std::span<const CBitmap* const> pictures)
{
    bool freed = false;
    for (const CBitmap* picture : pictures) {
        Impl::Entry* entry = picture ? m_impl->Find(picture) : nullptr;
        if (entry && !entry->letGo) {
            LetGoOfPixels(*entry->picture);
            entry->letGo = true;
            freed = true;
        }
    }
    if (freed)
        ReturnFreedMemory();
}

int DashboardArtwork::PicturesLetGo() const
{
    return static_cast<int>(std::count_if(m_impl->pictures.begin(), m_impl->pictures.end(),
                                          [](const auto& item) { return item.second.letGo; }));
}
