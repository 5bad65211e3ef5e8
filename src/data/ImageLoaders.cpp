// ImageLoaders: image and pixmap loading from a path or an already loaded picture, with reports.
#include "data/ImageLoaders.h"

#include "platform/ImageCodec.h"
#include "platform/System.h"

namespace vsm {

namespace {

const char* const kLoadFailed = "Nie mozna zaladowac obrazka: ";
const char* const kNotImage = "Probojesz zaladowac niewlasciwy typ obiektu jako TImage";
const char* const kNotPixmap = "Probojesz zaladowac niewlasciwy typ obiektu jako TPixmap";

ImagePtr WrongImage() {
    Notify(kNotImage);
    return std::make_shared<TImage>();
}

PixmapPtr WrongPixmap() {
    Notify(kNotPixmap);
    return std::make_shared<TPixmap>(0, 0);
}

} // namespace

void NotifyImageNotLoaded(const std::string& path) {
    // Under the game's line, why a file that is there was refused, as the printed line tells it: a
    // player whose photograph is too large learns that a smaller one would load.
    const PictureRefusal& refused = LastPictureRefusal();
    const bool known = refused.path == path && !refused.reason.empty();
    Notify(kLoadFailed + path + (known ? "\n" + refused.reason : std::string()));
}

ImagePtr FLoadImage(const std::string& path, int flags) {
    if (path.empty()) return WrongImage();
    ImagePtr image = LoadImage(path, flags);
    if (!image) NotifyImageNotLoaded(path);
    return image;
}

ImagePtr FLoadImage(const char* path, int flags) {
    return path ? FLoadImage(std::string(path), flags) : WrongImage();
}

ImagePtr FLoadImage(const ImagePtr& image) {
    return image ? image : WrongImage();
}

ImagePtr FLoadImage(const PixmapPtr&) {
    return WrongImage();
}

PixmapPtr FLoadPixmap(const std::string& path) {
    if (path.empty()) return WrongPixmap();
    PixmapPtr pixmap = LoadPixmap(path);
    if (!pixmap) NotifyImageNotLoaded(path);
    return pixmap;
}

PixmapPtr FLoadPixmap(const char* path) {
    return path ? FLoadPixmap(std::string(path)) : WrongPixmap();
}

PixmapPtr FLoadPixmap(const PixmapPtr& pixmap) {
    return pixmap ? pixmap : WrongPixmap();
}

PixmapPtr FLoadPixmap(const ImagePtr&) {
    return WrongPixmap();
}

namespace {

// The PNG file that stands for a ".jp2" path: the same name with the extension ".png".
std::string JPEG2000Stand(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    return (dot != std::string::npos && (slash == std::string::npos || dot > slash))
               ? path.substr(0, dot) + ".png"
               : path + ".png";
}

} // namespace

PixmapPtr LoadJPEG2000(const std::string& path) {
    return LoadPixmapEncoded(JPEG2000Stand(path));
}

ImagePtr LoadImageJPEG2000(const std::string& path, int flags) {
    return LoadImage(JPEG2000Stand(path), flags);
}

} // namespace vsm
