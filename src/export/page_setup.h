// The page the exports lay the document on: size and margins in pixels at
// 96 per inch, the size given upright; `landscape` turns it.
#pragma once

namespace tavix::exports {

struct PageSetup {
  float margin_top = 72;
  float margin_right = 72;
  float margin_bottom = 72;
  float margin_left = 72;
  float width = 793.7008f;
  float height = 1122.5198f;
  bool landscape = false;
};

}  // namespace tavix::exports
