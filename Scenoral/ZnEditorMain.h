#pragma once

class QApplication;

// The life of the editor from the application object to the end of its
// event loop; the exit code.
int RunEditor(QApplication& app);

// Offers the cloud account login without blocking the event loop; true when
// the user (or the dialog's own automatic login) logged in.
bool RunLoginDialog();
