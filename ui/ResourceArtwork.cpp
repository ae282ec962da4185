#include "res/LoadResourceBitmap.h"
#include "ui/ScreenArtwork.h"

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

} // namespace

ScreenArtwork& ResourceArtwork()
{
    static CachedResourceArtwork artwork;
    return artwork;
}
