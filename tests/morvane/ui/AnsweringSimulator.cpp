/*
 * Makes the main window, gives the document a list of one S1F2 flagged "auto", tells the views to
 * reload that list, and sets the passive mode and port without enabling communication.
 */
#include "AnsweringSimulator.h"

#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CMorvaneApp.h"

bool SetUpAnsweringSimulator(CMorvaneApp& app, int port)
{
    if (!app.InitInstance(true))
        return false;
    CMorvaneDoc& document = *app.Document();
    document.SetSxFyList({
        {"S1F2", {SML_DATA{"S1F2", "On Line Data", "auto", "L {A SIM-EQ} {A 1.0.0}", "no"}}},
    });
    document.UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
    document.m_config.port = port;
    document.m_config.passiveMode = true;
    return true;
}
