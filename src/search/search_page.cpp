/*
 * Reads a search answer body, keeping only its listed files.
 */
#include "search/search_page.h"

namespace netdisk {

std::vector<ListedEntry> readSearchPage(std::string_view body) {
  return std::move(readServiceAnswer(body).files);
}

}  // namespace netdisk
