#pragma once

class ZnCG;

// The page reports the changes made while this lives as one change.
class ZnCGMacro {
 public:
  // Does nothing when active is false or the page is null.
  ZnCGMacro(ZnCG* cg, bool active = true);
  ~ZnCGMacro();
  ZnCGMacro(const ZnCGMacro&) = delete;
  ZnCGMacro& operator=(const ZnCGMacro&) = delete;

 private:
  ZnCG* cg_;
};
