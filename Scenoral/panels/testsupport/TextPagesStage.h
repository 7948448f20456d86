#pragma once

class ZnCG;
class ZnCGShowWidget;

// The stage of the tests that edit text in place: the rich text editor page
// and the engine's text page run in Qt WebEngine.
namespace ZnTest {

// An application directory with both pages, a recording render device and
// the engine's text page loading.
void PrepareTextPages();
// Shows the canvas; true once its editor's page has loaded.
bool ShowWithEditorLoaded(ZnCGShowWidget* canvas);
// True once the engine's text page answers for a page: calls sent before it
// loaded are lost.
bool WaitForTextEngine();
// A page registered with the page registry, with an undo stack of its own.
ZnCG* NewRegisteredPage();
// True once the engine's text page has answered every request made so far
// for a page's layers, and the pictures the restyled texts asked for: the
// page answers in order.
bool WaitForTextAnswers(ZnCG* page);
// Gives the render device back to the platform's own.
void ReleaseTextPages();

}  // namespace ZnTest
