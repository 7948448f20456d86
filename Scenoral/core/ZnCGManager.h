#pragma once

#include "CGInfo.h"

#include <platform/ProcessObject.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QUndoStack;
class ZnCG;
class ZnCGShowWidget;
class ZnCGUi;

// The ordered registry of the pages open in the editor. It owns each page
// with its controller and undo stack, keeps which page is current, and
// announces additions, removals, moves and changes of the current page.
// GUI thread only. It does not touch the compositor: callers unregister a
// page there before it is deleted (at the latest in signalCGAbouttoDel).
class ZnCGManager : public QObject {
  Q_OBJECT

 public:
  // Made on first use; null once destroyed at exit.
  static ZnCGManager* instance() {
    return ZnPlatform::ProcessObject<ZnCGManager>::Get([] { return new ZnCGManager; });
  }

  // Appends a page: undo limit 20, the stack joins GlobalUndoGroup, the
  // controller is bound; the page becomes current.
  void insert(const CGInfo& info);
  // Removes and deletes one page (undo stack, controller, document).
  void remove(ZnCG* cg);
  void removeAll();
  // Both positions must be valid.
  void move(int from, int to);

  // -1 or a valid position; signals even when the index stays.
  void SetCurIndex(int index);
  int GetCurIndex() const { return current_; }
  ZnCG* GetCurCG() const;
  int IndexOf(ZnCG* cg) const;
  int Count() const { return infos_.size(); }
  QList<CGInfo> GetCGInfoList() const { return infos_; }
  ZnCGUi* GetCGUi(ZnCG* cg) const;
  QUndoStack* GetUndoStack(ZnCG* cg) const;

  // Gives the page a name no other open page bears.
  void RenameCG(ZnCG* cg, const QString& name);
  // name, "name - 副本", "name - 副本 (2)", ... from the n-th candidate on.
  QString GetUniqueName(ZnCG* cg, const QString& name, int n) const;

  // What is done with a page's controller, which the registry cannot know:
  // bind it to its page on insert, delete it with its page. The controller's
  // class hands these in when it makes a controller.
  struct ControllerCalls {
    std::function<void(ZnCGUi* ui, ZnCG* cg)> bind;
    std::function<void(ZnCGUi* ui)> destroy;
  };
  void SetControllerCalls(ControllerCalls calls) { controllerCalls_ = std::move(calls); }

  void SetShowWidget(ZnCGShowWidget* canvas) { canvas_ = canvas; }
  ZnCGShowWidget* GetShowWidget() const { return canvas_; }

 signals:
  void signalCGIndexChanged(int oldIndex, int newIndex);
  void signalCGAdd(int index, ZnCG* cg);
  void signalCGAbouttoDel(int index, ZnCG* cg);
  void signalCurCGChanged(int index, ZnCG* cg, int oldIndex, ZnCG* oldcg);

 private:
  friend class ZnPlatform::ProcessObject<ZnCGManager>;
  ZnCGManager();
  ~ZnCGManager() override;

  ZnCG* pageAt(int index) const;
  void destroyInfo(const CGInfo& info) const;

  QList<CGInfo> infos_;
  int current_ = -1;
  ZnCGShowWidget* canvas_ = nullptr;
  ControllerCalls controllerCalls_;
};

// The text the editor shows for an engine result code: -2 media over the
// size limit, -1 page resources could not be made, anything else unknown.
QString GetCGErrorText(int code);
