/*
 * Fetches a table in two chained catalogue steps, a download-size probe and then the text load,
 * and falls to finishWithBuiltin when the name is refused, the catalogue is absent or the load
 * fails. The probe only decides whether the download is reported; the load is requested whatever
 * it answers.
 */
#include "data/ConfigLoader.h"

#include <memory>

#include "data/AssetUtility.h"
#include "data/BuiltinResources.h"
#include "data/ResourceUpdateReporter.h"
#include "platform/core/Log.h"

namespace rb {

std::optional<TextAsset> ConfigLoader::Builtin(const std::string& name) {
  auto text = BuiltinResources::Text("Json/" + name);
  if (!text) return std::nullopt;
  return TextAsset{name, std::string(*text)};
}

namespace {

// The pointer handed to onFinish refers to a local here, so a callback that needs the text later
// must copy it.
void finishWithBuiltin(const std::string& name, const ConfigLoader::OnFinish& onFinish) {
  auto builtin = ConfigLoader::Builtin(name);
  if (!builtin) log::error("data table ", name, ": no built-in copy either");
  if (onFinish) onFinish(builtin ? &*builtin : nullptr);
}

}  // namespace

void ConfigLoader::Load(const std::string& name, OnFinish onFinish) {
  if (!AssetUtility::IsSafeName(name)) {
    log::error("data table \"", name, "\": refused, a table name is a single file name");
    finishWithBuiltin(name, onFinish);
    return;
  }
  AssetCatalogue* catalogue = AssetCatalogue::Instance;
  if (!catalogue) {
    log::warn("data table ", name, ": no content catalogue, using the built-in copy");
    finishWithBuiltin(name, onFinish);
    return;
  }
  const std::string key = AssetUtility::GetDateTablePath(name);
  auto probe = catalogue->getDownloadSize(key);
  probe.onCompleted([catalogue, name, key, onFinish](const AssetHandle<int64_t>& done) {
    // A probe without a result counts as size 0: the load still goes ahead, but neither its start
    // nor its outcome is reported.
    const int64_t size = done.result() ? *done.result() : 0;
    const bool download = size > 0;
    auto self = done;
    catalogue->release(self);
    if (download)
      ResourceUpdateReporter::Report(ResourceUpdateReporter::Start, ResourceUpdateReporter::DataTable, key, size);

    auto load = catalogue->loadText(key);
    load.onCompleted([catalogue, name, key, size, download, onFinish](const AssetHandle<TextAsset>& loaded) {
      auto self = loaded;
      if (const TextAsset* asset = loaded.result()) {
        if (download)
          ResourceUpdateReporter::Report(ResourceUpdateReporter::Loaded, ResourceUpdateReporter::DataTable, key, size);
        // The text is copied out before the handle is released, so the callback never reads an
        // asset the catalogue may already have dropped. The copy lives only until onFinish
        // returns.
        const TextAsset copy = *asset;
        catalogue->release(self);
        if (onFinish) onFinish(&copy);
        return;
      }
      // Taken before the release because both the report and the log line below still need it.
      const AssetFailure failure = loaded.failure();
      catalogue->release(self);
      if (download) {
        ResourceUpdateReporter::Report(ResourceUpdateReporter::Failed, ResourceUpdateReporter::DataTable, key, size,
                                       &failure);
      }
      log::warn("data table ", name, ": ", failure.describe(), "; using the built-in copy");
      finishWithBuiltin(name, onFinish);
    });
  });
}

}  // namespace rb
