/*
 * Builds one panel per entry of the shader list and picks one for a given object. A panel's place
 * in the vector is what "shader_type" selects, while the entry number it is built with is what it
 * writes as "shader_type_2", so the two must agree.
 */
#include "ShaderWidgetFactory.h"

#include "BaiYeChuang.h"
#include "BianYuanSaoGuang.h"
#include "DuiQie.h"
#include "DuoJinSaoMiao.h"
#include "JianRu.h"
#include "LaMu.h"
#include "SaoGuang.h"
#include "XuanZhuanSaoMiao.h"
#include "YaSuoFanZhuan.h"
#include "ZhuHangFenKuai.h"

namespace {

// All bits set: opaque white, 0xFFFFFFFF, as a signed int.
constexpr int kWhite = -1;

}  // namespace

QVector<ShaderBaseWidget*> CreateShaderWidgets() {
  return {
      new ShaderBaseWidget(0),
      new JianRu(1, 0, 0, 0),
      new JianRu(2, 0, 0, 0),
      new LaMu(3, 0, 0),
      new SaoGuang(4, 0, 0, kWhite, 60),
      new BianYuanSaoGuang(5, 0, kWhite, 60),
      new BaiYeChuang(6, 0, 1, 15),
      new LaMu(7, 0, 1),
      new BaiYeChuang(8, 0, 0, 8),
      new DuiQie(9),
      new DuoJinSaoMiao(10, 0, 4),
      new BaiYeChuang(11, 0, 0, 10),
      new LaMu(12, 0, 0),
      new LaMu(13, 0, 1),
      new LaMu(14, 0, 0),
      new DuoJinSaoMiao(15, 0, 8),
      new XuanZhuanSaoMiao(16),
      new YaSuoFanZhuan(17, 0),
      new ZhuHangFenKuai(18, 0, 0, 0, 10),
  };
}

ShaderBaseWidget* SelectShaderWidget(const QVector<ShaderBaseWidget*>& panels,
                                     const QJsonObject& shader) {
  if (panels.isEmpty())
    return nullptr;
  // A missing, fractional or non-number type becomes 0, and so do -1 and 19 with the nineteen
  // panels.
  int type = shader.value(QStringLiteral("shader_type")).toInt(0);
  if (type < 0 || type >= panels.size())
    type = 0;
  ShaderBaseWidget* panel = panels.at(type);
  panel->SetArgs(shader);
  return panel;
}
