#pragma once

#include <QList>
#include <QString>

#include <functional>

class ZnCG;

// What the outputs need of the editor around them: the open pages, the modal
// texts and questions, and the connection dialog. The main window installs
// the editor's page registry, message dialog and connection dialog; until it
// does there are no pages, texts only go to the log, questions are answered
// "否" and no connection is chosen. GUI thread only.
class ZnOutputHost {
 public:
  enum Buttons { ButtonsYes = 0, ButtonsYesNo = 1 };

  struct ConnectionChoice {
    QString host;
    int port = 0;
    QString password;
  };

  using PagesFn = std::function<QList<ZnCG*>()>;
  // Shows text modally; true when the user chose "是".
  using AskFn = std::function<bool(const QString& text, int buttons)>;
  // Runs the connection dialog; true with the choice when the user confirmed.
  using ConnectionFn = std::function<bool(ConnectionChoice* choice)>;

  // An empty function restores the default.
  static void SetPages(PagesFn pages);
  static void SetAsk(AskFn ask);
  static void SetConnectionDialog(ConnectionFn dialog);

  static QList<ZnCG*> Pages();
  static bool Ask(const QString& text, int buttons = ButtonsYes);
  static bool ChooseConnection(ConnectionChoice* choice);
};
