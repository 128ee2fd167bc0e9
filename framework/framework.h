// Pelquaro's small application framework over the Windows API: an
// application object, modal dialogs with static message maps, thin window and
// control wrappers, narrow strings, the open-file dialog and files.
#pragma once

#include "framework/app.h"
#include "framework/dialog.h"
#include "base/file.h"
#include "framework/file_dialog.h"
#include "framework/message_map.h"
#include "framework/text.h"
#include "framework/window.h"
