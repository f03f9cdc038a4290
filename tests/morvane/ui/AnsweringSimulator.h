#pragma once

class CMorvaneApp;

// Makes the main window with a library that answers S1F1 with an "auto"
// S1F2, set up as the passive side on `port`; enabling is left to the
// caller. False when the main window could not be made.
bool SetUpAnsweringSimulator(CMorvaneApp& app, int port);
