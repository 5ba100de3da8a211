// The views' states an `Editor` holds (word/ui/editor.h keeps them behind
// references, so its own header names them only), complete: for the code
// of the window that reaches into them.
#pragma once

#include "word/ui/access_tree.h"
#include "word/ui/content_controls/controls_view.h"
#include "word/ui/objects/crop_view.h"
#include "word/ui/file_dialogs/file_browser.h"
#include "word/ui/previews/font_list.h"
#include "word/ui/content_controls/form_fields_view.h"
#include "word/ui/ink/ink_canvas.h"
#include "word/ui/colors/more_colors.h"
#include "word/ui/objects/object_smart_art.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/panes/panes.h"
#include "word/ui/detail/printing.h"
#include "word/ui/canvas/review_balloons.h"
#include "word/ui/canvas/ruler.h"
#include "word/ui/canvas/split_view.h"
#include "word/ui/ribbon/styles_gallery.h"
#include "word/ui/tables/table_pointer.h"
#include "word/ui/tables/table_view.h"
#include "word/ui/objects/text_box_link.h"
#include "word/ui/detail/zotero_link.h"
#include "word/ui/editor.h"
#include "word/ui/mini_toolbar.h"
