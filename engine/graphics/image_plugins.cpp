#include "graphics/image_plugins.h"

#include "core/engine.h"
#include "core/errors.h"
#include "graphics/decoders.h"
#include "platform/encoding.h"

namespace vrt {
namespace {

using GetPictureFn = int (*)(const char* buf, long len, unsigned int flag, void** info,
                             void** pixels, int (*progress)(int, int, long), long data);
using FreePictureFn = void (*)(void* block);

constexpr unsigned int kFromFile = 0;
constexpr unsigned int kFromMemory = 1;

// The two blocks GetPicture stored, given back to the plug-in when done.
class PictureBlocks {
 public:
  explicit PictureBlocks(FreePictureFn release) : release_(release) {}
  ~PictureBlocks() {
    if (info != nullptr) release_(info);
    if (pixels != nullptr) release_(pixels);
  }
  PictureBlocks(const PictureBlocks&) = delete;
  PictureBlocks& operator=(const PictureBlocks&) = delete;

  void* info = nullptr;
  void* pixels = nullptr;

 private:
  FreePictureFn release_;
};

// Copies the plug-in's picture: the header, the palette entries it keeps,
// the rows. The blocks are the plug-in's; their sizes follow from the
// header, as the interface has it.
bool CopyPicture(const PictureBlocks& blocks, Surface& out) {
  if (blocks.info == nullptr || blocks.pixels == nullptr) return false;
  const auto* info = static_cast<const uint8_t*>(blocks.info);
  const auto sizes = DibBlockSizes({info, 40});
  if (!sizes) return false;
  return DecodeDib(
      {info, static_cast<size_t>(sizes->infoBytes)},
      {static_cast<const uint8_t*>(blocks.pixels), static_cast<size_t>(sizes->pixelBytes)}, out);
}

bool CallGetPicture(Engine& e, std::string_view library, const char* buf, long len,
                    unsigned int flag, Surface& out) {
  out = Surface{};
  const std::string path = LibraryCache::PluginPath(e.files, library);
  auto getPicture = reinterpret_cast<GetPictureFn>(e.libraries.GetProc(path, "GetPicture"));
  auto freePicture = reinterpret_cast<FreePictureFn>(e.libraries.GetProc(path, "FreePicture"));
  if (getPicture == nullptr || freePicture == nullptr) return false;
  PictureBlocks blocks(freePicture);
  if (getPicture(buf, len, flag, &blocks.info, &blocks.pixels, nullptr, 0) != 0) return false;
  if (CopyPicture(blocks, out)) return true;
  out = Surface{};
  return false;
}

}  // namespace

void RegisterImagePlugin(Engine& e, std::string_view text) {
  auto& plugins = e.graphics.imagePlugins;
  if (plugins.size() >= kMaxImagePlugins) Fail(e, "エラー", "SPI設定が多すぎます。");
  plugins.push_back(FoldAsciiCase(text));
}

std::optional<std::string> ImagePluginFor(const Engine& e, std::string_view extension) {
  const std::string wanted = FoldAsciiCase(extension);
  for (const std::string& entry : e.graphics.imagePlugins) {
    // The extension is what follows the last bar (a Shift-JIS library name
    // may hold the bar's byte inside a character; an extension does not).
    const size_t bar = entry.rfind('|');
    if (bar != std::string::npos && entry.compare(bar + 1, std::string::npos, wanted) == 0)
      return entry.substr(0, bar);
  }
  return std::nullopt;
}

bool LoadByPlugin(Engine& e, std::string_view library, const std::string& path, Surface& out) {
  return CallGetPicture(e, library, path.c_str(), 0, kFromFile, out);
}

bool LoadByPluginFromMemory(Engine& e, std::string_view library, std::span<const uint8_t> bytes,
                            Surface& out) {
  return CallGetPicture(e, library, reinterpret_cast<const char*>(bytes.data()),
                        static_cast<long>(bytes.size()), kFromMemory, out);
}

}  // namespace vrt
