/*
 * Sets the application up, creates the main form before Run and destroys it after, and answers an
 * escaping std::exception with exit code 1.
 */
#include "frm_Main.h"
#include "u_AppTitle.h"
#include "vcl_Application.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        Application().Title = AppTitle;
        Application().Initialize();
        Application().CreateForm<TfrmMain>();
        Application().Run();
        Application().DestroyForms();
    } catch (const std::exception& error) {
        Application().HandleException(error);
        return 1;
    }
    return 0;
}
