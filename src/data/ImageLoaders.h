// ImageLoaders: image and pixmap loading from a path or an already loaded picture, with reports.
#pragma once

#include "platform/Graphics.h"

#include <string>

namespace vsm {

// Loads the image at a non-empty path with the image flags (the drawing layer's default flags
// unless given); on failure notifies as NotifyImageNotLoaded does and returns null.
// An empty path notifies the wrong-type text and returns an empty image.
ImagePtr FLoadImage(const std::string& path, int flags = DEFAULT_IMAGE_FLAGS);
ImagePtr FLoadImage(const char* path, int flags = DEFAULT_IMAGE_FLAGS);
// Returns the image itself; a null one notifies the wrong-type text and returns an empty image.
ImagePtr FLoadImage(const ImagePtr& image);
// A pixmap is the wrong kind: notifies "Probojesz zaladowac niewlasciwy typ obiektu jako TImage"
// and returns an empty image.
ImagePtr FLoadImage(const PixmapPtr& pixmap);

// Loads the pixmap at a non-empty path; on failure notifies as NotifyImageNotLoaded does and
// returns null. An empty path notifies the wrong-type text and returns an empty pixmap.
PixmapPtr FLoadPixmap(const std::string& path);
PixmapPtr FLoadPixmap(const char* path);
// Returns the pixmap itself; a null one notifies the wrong-type text and returns an empty pixmap.
PixmapPtr FLoadPixmap(const PixmapPtr& pixmap);
// An image is the wrong kind: notifies "Probojesz zaladowac niewlasciwy typ obiektu jako
// TPixmap" and returns an empty pixmap.
PixmapPtr FLoadPixmap(const ImagePtr& image);

// Notifies "Nie mozna zaladowac obrazka: " + path, as FLoadImage does for a path that did not load;
// when the file was there but refused (LastPictureRefusal), the reason follows on the next line.
void NotifyImageNotLoaded(const std::string& path);

// Loads the PNG twin of a ".jp2" path (the extension replaced by ".png"), kept encoded (a
// backdrop kept for the whole run and made into an image when its screen opens, see
// LoadPixmapEncoded); null, silently, when it cannot be loaded.
PixmapPtr LoadJPEG2000(const std::string& path);
// The same file loaded as an image with the given flags (LoadImage of the PNG twin, so that the
// drawing layer knows the file); null, silently, when it cannot be loaded.
ImagePtr LoadImageJPEG2000(const std::string& path, int flags = DEFAULT_IMAGE_FLAGS);

} // namespace vsm
