/*
 * Keeps three replaceable callbacks for the whole process and forwards the output code's requests
 * to them. Each request tests its callback first, because calling an empty std::function throws.
 */
#include "ZnOutputHost.h"

#include "Dump/ZnLog.h"

namespace {

ZnOutputHost::PagesFn g_pages;
ZnOutputHost::AskFn g_ask;
ZnOutputHost::ConnectionFn g_connection;

}  // namespace

void ZnOutputHost::SetPages(PagesFn pages) {
  g_pages = std::move(pages);
}

void ZnOutputHost::SetAsk(AskFn ask) {
  g_ask = std::move(ask);
}

void ZnOutputHost::SetConnectionDialog(ConnectionFn dialog) {
  g_connection = std::move(dialog);
}

QList<ZnCG*> ZnOutputHost::Pages() {
  return g_pages ? g_pages() : QList<ZnCG*>();
}

bool ZnOutputHost::Ask(const QString& text, int buttons) {
  if (g_ask)
    return g_ask(text, buttons);
  ZN_LOG("%s", qPrintable(text));
  return false;
}

// A null choice is refused before the callback runs.
bool ZnOutputHost::ChooseConnection(ConnectionChoice* choice) {
  return g_connection && choice && g_connection(choice);
}
