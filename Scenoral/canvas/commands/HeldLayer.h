#pragma once

#include "CGBaseCommand.h"

#include <QPointer>

#include <memory>

// A layer that a command moves in and out of its page: named by reference
// while it is in the page, owned by the command while it is outside.
class HeldLayer {
 public:
  // A layer in the page.
  explicit HeldLayer(const LayerRef& ref) : ref_(ref) {}
  // A layer just made and not in the page: the command owns it.
  HeldLayer(const LayerRef& ref, ZnCGSubItem* made);
  HeldLayer(HeldLayer&&) noexcept;
  HeldLayer& operator=(HeldLayer&&) noexcept;
  ~HeldLayer();

  const LayerRef& ref() const { return ref_; }
  bool owned() const { return owned_ != nullptr; }
  // The owned layer, else null (look a layer in the page up by ref()).
  ZnCGSubItem* detached() const { return owned_.get(); }
  // The layer has just left its page: the command owns it from now on.
  void take(ZnCGSubItem* layer);
  // Hands the owned layer over for insertion into its page.
  ZnCGSubItem* release();

 private:
  struct Deleter {
    void operator()(ZnCGSubItem* layer) const;
  };

  LayerRef ref_;
  std::unique_ptr<ZnCGSubItem, Deleter> owned_;
  // The page's engine object, the parent of the layer while in the page.
  QPointer<QObject> home_;
};
