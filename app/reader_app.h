// The application object: start-up runs the main dialog and ends the program.
#pragma once

#include "framework/framework.h"

class CReaderApp : public CWinApp {
public:
    CReaderApp();
    ~CReaderApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CReaderApp theApp;
