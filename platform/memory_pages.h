// Memory taken from the system by whole pages, outside the heap, and given
// back in parts: what a document is built in, and the bytes the reader made,
// let go as the reading leaves them behind.
#pragma once

#include <cstddef>

namespace plist {

std::size_t pageSize();

enum class PageUse {
  Plain,
  // Every page written soon: made at once, which spares a fault per page.
  FilledSoon,
  // Large and long-lived: in huge pages where the system has them.
  Large,
};

// Room for `bytes`, zeroed; a page takes memory once it is written. Null
// when the system has no room.
char* mapPages(std::size_t bytes, PageUse use = PageUse::Plain);
void unmapPages(char* at, std::size_t bytes);
// Gives back the pages of [at, at + bytes), whole pages of mapPages' room:
// they read as zeros when next touched.
void clearPages(char* at, std::size_t bytes);
// Gives back the pages of [at, at + bytes), whole pages of any memory, whose
// bytes are no longer wanted: they may read as anything after.
void discardPages(char* at, std::size_t bytes);

}  // namespace plist
