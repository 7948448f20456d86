#pragma once

class QApplication;

// The life of the editor from the application object to the end of its
// event loop; the exit code.
int RunEditor(QApplication& app);
