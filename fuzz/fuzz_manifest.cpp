// The catalogue manifest, as the device's (bad entries skipped) and as an update's (all or
// nothing): a manifest read either way writes out to one that reads back the same.
#include "FuzzSupport.h"
#include "platform/assets/LocalAssetCatalogue.h"

RB_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text = rb::fuzz::text(data, size);
  std::vector<std::string> skipped;
  auto device = rb::CatalogueManifest::parse(text, "fuzz", &skipped);
  auto update = rb::CatalogueManifest::parse(text, "fuzz");
  RB_FUZZ_CHECK(!update || (device && skipped.empty()));
  if (!device) return 0;
  for (const auto& [key, e] : device->assets) RB_FUZZ_CHECK(e.size >= 0 && e.sha256.size() == 64);
  auto back = rb::CatalogueManifest::parse(device->toJson(), "fuzz");
  RB_FUZZ_CHECK(back.ok());
  RB_FUZZ_CHECK(back->version == device->version && back->assets == device->assets);
  return 0;
}
