// Metafile pictures (WMF, EMF) as the raster painter draws them: played once
// by word/metafile, their images turned into rasteriser pixmaps, and kept in
// a process-wide cache of their own (256 entries, 128 MiB, emptied whole
// when full) keyed like the decoded pictures.
#pragma once

#include "word/doc/document.h"
#include "word/metafile/metafile.h"
#include "word/render/render.h"

#include <memory>
#include <string_view>
#include <vector>

namespace tavix::word::render {

struct PlayedMetafile {
  metafile::MetafilePicture picture;  // image commands hand their pixels to `images`
  std::vector<PixmapPtr> images;      // by command index; null for paths and unusable images
};
using PlayedMetafilePtr = std::shared_ptr<const PlayedMetafile>;

// Null when the bytes are no metafile or cannot be played (logged).
PlayedMetafilePtr cached_metafile(const MediaMap& media, std::string_view name);

}  // namespace tavix::word::render
