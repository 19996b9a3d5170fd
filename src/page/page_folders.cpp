// The folder chooser's listing: one folder's own folders, as one short command.
#include <future>
#include <memory>

#include "page/page_app.h"
#include "search/folder_level.h"
#include "search/page_calls.h"
#include "text/codepage.h"

namespace netdisk::page {

Reply PageApp::folders(const nlohmann::json& body) {
  const auto path = body.is_object() ? body.find("path") : body.end();
  std::string asked = path != body.end() && path->is_string() ? path->get<std::string>() : "/";
  bool lossless = true;
  const Text folder = pages::folderPath(codepage::utf8ToGbk(asked, &lossless));
  if (!lossless) return refused(400, "input", "文件夹的名字含有 GBK 无法表示的字符");
  // It runs as the one command (the service is asked by one thread at a time); the answer
  // waits for it.
  auto listed = std::make_shared<std::promise<FolderLevel>>();
  std::future<FolderLevel> level = listed->get_future();
  if (!start("folders",
             [this, folder, listed] { listed->set_value(listSubfolders(m_context, folder)); }))
    return busyReply();
  const FolderLevel got = level.get();
  nlohmann::json folders = nlohmann::json::array();
  for (const Text& found : got.folders) {
    const std::string utf8 = codepage::gbkToUtf8(found);
    folders.push_back({{"path", utf8}, {"name", utf8.substr(utf8.rfind('/') + 1)}});
  }
  return {200,
          {{"folders", std::move(folders)},
           {"note", codepage::gbkToUtf8(folderLevelText(got, folder))}}};
}

}  // namespace netdisk::page
