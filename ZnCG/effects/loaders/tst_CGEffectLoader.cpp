/*
 * Tests the keyframe loaders without playing any effect. The data-driven tests compare the JSON
 * each default constructor writes and the valid flag each class derives from a given object. The
 * others write through typed setters and compare the exported object, read missing or ill-typed
 * values, and check what copying and assignment carry over. Probe exposes the protected flag, and
 * validFor wraps it in a plain function so that different loader classes fit one data column.
 */
#include "CGEffectAlphaLoader.h"
#include "CGEffectLoader.h"
#include "CGEffectMorphShakeLoader.h"
#include "CGEffectMorphSizeLoader.h"
#include "CGEffectMoveArcLoader.h"
#include "CGEffectMoveDirectLoader.h"
#include "CGEffectMoveLoader.h"
#include "CGEffectRotationLoader.h"

#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Reads the protected valid flag of any loader class.
template <typename Loader>
struct Probe : Loader {
  using Loader::Loader;
  // this-> is required because valid belongs to a base that depends on the template parameter.
  bool isValid() const { return this->valid; }
};

// Goes through the constructor from JSON, the one place where the loaders compare the selector.
template <typename Loader>
bool validFor(const QJsonObject& o) {
  return Probe<Loader>(o).isValid();
}

using ValidTest = std::function<bool(const QJsonObject&)>;

}  // namespace

// Lets the std::function be stored in a QVariant, as a test data column needs.
Q_DECLARE_METATYPE(ValidTest)

class tst_CGEffectLoader : public QObject {
  Q_OBJECT

 private slots:
  void defaults_data();
  void defaults();
  void selectors_data();
  void selectors();
  void typedAccessors();
  void lenientReads();
  void copyAndAssignment();
  void deleteThroughBase();
};

void tst_CGEffectLoader::defaults_data() {
  QTest::addColumn<QJsonObject>("exported");
  QTest::addColumn<QJsonObject>("expected");
  // ExportJson returns a reference into a temporary loader; that works because the object is
  // copied into the row before the statement ends.
  QTest::newRow("base") << CGEffectLoader().ExportJson() << QJsonObject{{"percent", 1.0}};
  // The plain move loader writes no move_type, so only the base's percent is expected.
  QTest::newRow("move") << CGEffectMoveLoader().ExportJson() << QJsonObject{{"percent", 1.0}};
  QTest::newRow("direct") << CGEffectMoveDirectLoader().ExportJson()
                          << QJsonObject{{"percent", 1.0}, {"move_type", "move_direct"}};
  QTest::newRow("arc") << CGEffectMoveArcLoader().ExportJson()
                       << QJsonObject{{"percent", 1.0}, {"move_type", "move_arc"}};
  QTest::newRow("alpha")
      << CGEffectAlphaLoader().ExportJson()
      << QJsonObject{{"percent", 1.0},     {"alpha_type", "alpha_0"}, {"alpha_changesmooth", true},
                     {"alpha_begin", 0.0}, {"alpha_max", 100.0},      {"alpha_min", 0.0}};
  QTest::newRow("rotation") << CGEffectRotationLoader().ExportJson()
                            << QJsonObject{{"percent", 1.0},
                                           {"rotation_type", "rotation_0"},
                                           {"rotation_changesmooth", true}};
  QTest::newRow("morph size") << CGEffectMorphSizeLoader().ExportJson()
                              << QJsonObject{{"percent", 1.0},
                                             {"morph_type", "morph_size"},
                                             {"morph_size_begin", 100.0}};
  QTest::newRow("morph shake") << CGEffectMorphShakeLoader().ExportJson()
                               << QJsonObject{{"percent", 1.0}, {"morph_type", "morph_shake"}};
}

void tst_CGEffectLoader::defaults() {
  QFETCH(QJsonObject, exported);
  QFETCH(QJsonObject, expected);
  QCOMPARE(exported, expected);
}

void tst_CGEffectLoader::selectors_data() {
  QTest::addColumn<ValidTest>("valid");
  QTest::addColumn<QJsonObject>("object");
  QTest::addColumn<bool>("expected");
  // Shared by two rows below: the same object is valid for the direct loader and invalid for the
  // arc loader.
  const QJsonObject direct{{"move_type", "move_direct"}};
  QTest::newRow("base takes anything")
      << ValidTest(validFor<CGEffectLoader>) << QJsonObject{{"x", 1}} << true;
  QTest::newRow("move takes any move")
      << ValidTest(validFor<CGEffectMoveLoader>) << QJsonObject() << true;
  QTest::newRow("direct on direct")
      << ValidTest(validFor<CGEffectMoveDirectLoader>) << direct << true;
  QTest::newRow("arc on direct") << ValidTest(validFor<CGEffectMoveArcLoader>) << direct << false;
  // A missing selector counts as a mismatch, not as the class's own type.
  QTest::newRow("arc without selector")
      << ValidTest(validFor<CGEffectMoveArcLoader>) << QJsonObject() << false;
  QTest::newRow("alpha") << ValidTest(validFor<CGEffectAlphaLoader>)
                         << QJsonObject{{"alpha_type", "alpha_0"}} << true;
  // Stricter than the alpha factory, which makes segments of any alpha type.
  QTest::newRow("alpha of another type") << ValidTest(validFor<CGEffectAlphaLoader>)
                                         << QJsonObject{{"alpha_type", "alpha_1"}} << false;
  QTest::newRow("rotation") << ValidTest(validFor<CGEffectRotationLoader>)
                            << QJsonObject{{"rotation_type", "rotation_0"}} << true;
  QTest::newRow("size on shake") << ValidTest(validFor<CGEffectMorphSizeLoader>)
                                 << QJsonObject{{"morph_type", "morph_shake"}} << false;
  QTest::newRow("shake") << ValidTest(validFor<CGEffectMorphShakeLoader>)
                         << QJsonObject{{"morph_type", "morph_shake"}} << true;
}

void tst_CGEffectLoader::selectors() {
  QFETCH(ValidTest, valid);
  QFETCH(QJsonObject, object);
  QFETCH(bool, expected);
  QCOMPARE(valid(object), expected);
}

void tst_CGEffectLoader::typedAccessors() {
  // A loader of the wrong kind still reads and writes its object.
  CGEffectMoveArcLoader arc(QJsonObject{{"move_type", "move_direct"}, {"move_b_pos_x", 3.5}});
  // move_b_pos_y is absent from the object, so y reads 0.
  QCOMPARE(arc.GetBeginPos(), QPointF(3.5, 0));
  arc.SetRadius(80);
  arc.SetRaiseType(2);
  arc.SetEndPos({100, -4});
  arc.SetXMove(CGEffectBase::OutElastic);
  arc.SetYMove(CGEffectBase::OutBounce);
  arc.SetYAmplitude(0.5);
  arc.SetYPeriod(0.2);
  arc.SetXAmplitude(1.5);
  arc.SetXPeriod(0.4);
  // Replaces the move_direct given at construction, so the export below shows move_arc.
  arc.SetMoveTypeName("move_arc");
  arc.SetPercent(0.25);
  const QJsonObject expected{
      {"move_type", "move_arc"}, {"move_b_pos_x", 3.5},     {"move_arc_radius", 80.0},
      {"move_arc_raised", 2},    {"move_e_pos_x", 100.0},   {"move_e_pos_y", -4.0},
      {"effect_curve", 30},      {"move_y_curve", 38},      {"move_y_amplitude", 0.5},
      {"move_y_period", 0.2},    {"effect_amplitude", 1.5}, {"effect_period", 0.4},
      {"percent", 0.25}};
  // Compares the whole object, so an extra key would fail as well: construction from JSON must not
  // add defaults.
  QCOMPARE(arc.ExportJson(), expected);
  // The x accessors are the base's easing keys under a second name.
  QCOMPARE(arc.GetMoveType(), CGEffectBase::OutElastic);
  QCOMPARE(arc.GetAmplitude(), 1.5);
  QCOMPARE(arc.GetPeriod(), 0.4);
  QCOMPARE(arc.GetYMoveType(), CGEffectBase::OutBounce);
  QCOMPARE(arc.GetRadius(), 80.0);
  QCOMPARE(arc.GetRaiseType(), 2);
  QCOMPARE(arc.GetMoveTypeName(), QStringLiteral("move_arc"));

  CGEffectAlphaLoader alpha;
  // The default constructor does not write alpha_changevalue; the 0 comes from reading a missing
  // key.
  QCOMPARE(alpha.GetChangeValue(), 0.0);
  alpha.SetBegin(12.5);
  alpha.SetChangeValue(-30);
  alpha.SetIsChangeSmooth(false);
  alpha.SetAlphaMax(80);
  alpha.SetAlphaMin(10);
  QCOMPARE(alpha.GetBegin(), 12.5);  // stored as written; the segment reads it as 0
  QCOMPARE(alpha.GetChangeValue(), -30.0);
  QCOMPARE(alpha.GetIsChangeSmooth(), false);
  // Written as 80 and 10, which also shows that the default 100 and 0 were replaced.
  QCOMPARE(alpha.GetAlphaMax() - alpha.GetAlphaMin(), 70.0);

  CGEffectRotationLoader rotation;
  rotation.SetBegin(15);
  rotation.SetChangeValue(-90);
  rotation.SetIsChangeSmooth(false);
  // Begin plus change is the end angle: 15 - 90 = -75, with no wrapping into 0 to 360.
  QCOMPARE(rotation.GetBegin() + rotation.GetChangeValue(), -75.0);
  QVERIFY(!rotation.GetIsChangeSmooth());

  CGEffectMorphSizeLoader morph;
  morph.SetOtherendPercent(50);
  // Still the constructor's default, as setting the other end leaves the begin value alone.
  QCOMPARE(morph.GetBegin(), 100.0);
  QCOMPARE(morph.GetOtherendPercent(), 50.0);
  morph.SetBegin(80);
  QCOMPARE(morph.GetAnything("morph_size_begin"), QJsonValue(80.0));
}

void tst_CGEffectLoader::lenientReads() {
  // Braces are needed: with parentheses around QJsonObject() this would declare a function.
  CGEffectMoveArcLoader empty{QJsonObject()};
  QCOMPARE(empty.GetBeginPos(), QPointF(0, 0));
  QCOMPARE(empty.GetMoveTypeName(), QString());
  // The missing key is turned from undefined into null, which isNull tells apart.
  QVERIFY(empty.GetAnything("nothing").isNull());
  CGEffectMoveArcLoader halves(
      QJsonObject{{"move_arc_raised", 1.5}, {"effect_curve", 30.0}, {"move_y_curve", 30.5}});
  // 1.5 is not a whole number and falls to 0 instead of being truncated to 1.
  QCOMPARE(halves.GetRaiseType(), 0);
  // 30.0 counts as whole and gives 30, OutElastic, while 30.5 in the next check falls to 0,
  // Linear.
  QCOMPARE(halves.GetMoveType(), CGEffectBase::OutElastic);
  QCOMPARE(halves.GetYMoveType(), CGEffectBase::Linear);
  QCOMPARE(CGEffectLoader().GetLoaderName(), QString());
}

void tst_CGEffectLoader::copyAndAssignment() {
  Probe<CGEffectAlphaLoader> target(QJsonObject{{"alpha_type", "other"}});
  const CGEffectAlphaLoader source;
  // The cast picks the alpha loader's assignment, which Probe's implicitly declared one hides.
  static_cast<CGEffectAlphaLoader&>(target) = source;
  QVERIFY(!target.isValid());  // assignment takes the object only
  // The object is now the default alpha one although the flag still reflects the original type
  // "other".
  QCOMPARE(target.ExportJson(), source.ExportJson());

  const Probe<CGEffectAlphaLoader> invalid(QJsonObject{{"alpha_type", "other"}});
  const Probe<CGEffectAlphaLoader> copy(invalid);
  QVERIFY(!copy.isValid());  // the copy constructor keeps the flag

  CGEffectRotationLoader r;
  // Replaces the whole object, so the constructor's percent and selector are gone too.
  r = QJsonObject{{"rotation_begin", 5}};
  QCOMPARE(r.GetBegin(), 5.0);
  r.OverrideObj(QJsonObject{{"rotation_begin", 7}});
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  QCOMPARE(r.ExportJson(), (QJsonObject{{"rotation_begin", 7}}));
  // Stored from an int, yet read as a double: JSON has one number type.
  r.SetAnything("rotation_begin", 9);
  QCOMPARE(r.GetBegin(), 9.0);
}

// The unique_ptr deletes a derived loader through a base pointer, which is defined only because
// the base destructor is virtual.
void tst_CGEffectLoader::deleteThroughBase() {
  std::unique_ptr<CGEffectLoader> loader = std::make_unique<CGEffectMoveDirectLoader>();
  QCOMPARE(loader->GetAnything("move_type").toString(), QStringLiteral("move_direct"));
}

// No application object is needed. The moc include below belongs to the Q_OBJECT class defined in
// this source file.
QTEST_APPLESS_MAIN(tst_CGEffectLoader)
#include "tst_CGEffectLoader.moc"
