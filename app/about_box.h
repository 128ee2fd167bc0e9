// The About box, opened from the main dialog's system menu.
#pragma once

#include "framework/framework.h"

class CAboutBox : public CDialog {
public:
    CAboutBox();

protected:
    DECLARE_MESSAGE_MAP()
};
