/*
 * Sets up and tears down the surroundings in which tests drive the two web pages. Preparation
 * comes first, since it installs the render factory and starts the shared web view loading. The
 * waits then turn asynchronous page events into a plain bool, polling under one long limit. Pages
 * made here go into the manager's registry, and the caller removes them from it when done.
 */
#include "TextPagesStage.h"

#include "core/ZnCGManager.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/ZnCGWordWindow.h"
#include "canvas/ZnRichTextEditor.h"

#include <SourceItem/ZnWebEngineView.h>
#include <ZnCG.h>
#include <ZnCGGlobalSetting.h>
#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace ZnTest {

namespace {

// Generous: the pages load slowly on a loaded machine; waits end when met.
constexpr int kLoadWaitMs = 120000;

}  // namespace

void PrepareTextPages() {
  PrepareAppDir({QStringLiteral("richTextEditor"), QStringLiteral("ZnCGImageEngine"),
                 QStringLiteral("zncg.db"), QStringLiteral("hlsl")});
  qRegisterMetaType<ZnCG_NS::CG_Update_Level>("ZnCG_NS::CG_Update_Level");
  ZnRender::RenderDevice::SetBackendFactory([]() -> std::unique_ptr<ZnRender::RenderDevice> {
    return std::make_unique<ZnRender::RecordingDevice>();
  });
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(1920, 1080));
  ZnCGGlobalSetting::instance().WebEngineView()->initPage();
}

bool ShowWithEditorLoaded(ZnCGShowWidget* canvas) {
  // The spy is attached before the canvas is shown, so a load that ends during the exposure wait
  // still counts. One that ended before this call does not, and the wait would run out.
  QSignalSpy loaded(canvas->getWordWindow()->getEditor(), &ZnRichTextEditor::SignalLoadFinish);
  canvas->show();
  if (!QTest::qWaitForWindowExposed(canvas))
    return false;
  // QTRY_VERIFY_WITH_TIMEOUT leaves its function with a bare return on failure, which a function
  // returning bool can't have. The lambda takes that return, and currentTestFailed() then reports
  // the outcome.
  [&] { QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kLoadWaitMs); }();
  return !QTest::currentTestFailed();
}

bool WaitForTextEngine() {
  ZnCG* page = NewRegisteredPage();
  if (!page)
    return false;
  // Shared with the answers, which may come after the wait.
  const auto answer = std::make_shared<QString>();
  ZnWebEngineView* engine = ZnCGGlobalSetting::instance().WebEngineView();
  // The macro calls this again at each poll, so content sent too early is simply sent again. The
  // comparison often sees the answer to an earlier poll's question, as the callback may run later.
  auto echoes = [&] {
    engine->setContent(QStringLiteral("ready"));
    engine->getContent([answer](const QString& html) { *answer = html; }, page->GetPageId());
    return *answer == QStringLiteral("ready");
  };
  [&] { QTRY_VERIFY_WITH_TIMEOUT(echoes(), kLoadWaitMs); }();
  // Runs after a timeout too, so the probe page does not stay registered for the tests that
  // follow.
  ZnCGManager::instance()->remove(page);
  return !QTest::currentTestFailed();
}

ZnCG* NewRegisteredPage() {
  ZnCG* page = ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("page")});
  if (page)
    ZnCGManager::instance()->insert(CGInfo{page, nullptr, new QUndoStack});
  return page;
}

bool WaitForTextAnswers(ZnCG* page) {
  ZnWebEngineView* engine = ZnCGGlobalSetting::instance().WebEngineView();
  // A restyle's answer asks for a picture: one more question is answered
  // after it.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass has its own flag, owned by the callback as well, so a late answer writes to live
    // memory and can't satisfy the next pass.
    const auto answered = std::make_shared<bool>(false);
    engine->getContent([answered](const QString&) { *answered = true; }, page->GetPageId());
    [&] { QTRY_VERIFY_WITH_TIMEOUT(*answered, kLoadWaitMs); }();
    if (QTest::currentTestFailed())
      return false;
  }
  return true;
}

void ReleaseTextPages() {
  ZnRender::RenderDevice::SetBackendFactory(nullptr);
}

}  // namespace ZnTest
