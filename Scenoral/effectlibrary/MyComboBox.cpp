/*
 * Gives a plain QComboBox its look in the constructor and adds no behaviour of its own.
 */
#include "MyComboBox.h"

#include <QListView>

MyComboBox::MyComboBox(QWidget* parent) : QComboBox(parent) {
  // Equal minimum and maximum sizes pin the box, so a layout cannot stretch it; the item rules
  // reach the popup's view as a descendant of the box.
  setStyleSheet(QStringLiteral(
      "QComboBox{color:rgb(183,183,183);background-color:#303030;border:1px solid #555555;"
      "padding-left:10px;min-height:28px;max-height:28px;min-width:130px;max-width:130px;"
      "selection-background-color:rgb(58, 58, 58);}"
      "QComboBox QAbstractItemView{background-color:rgb(58, 58, 58);outline:0px;"
      "padding-left:10px;}"
      "QComboBox QAbstractItemView::item{height:30px;color:rgb(183,183,183);}"
      "QComboBox QAbstractItemView::item:hover,QComboBox QAbstractItemView::item:selected{"
      "background-color:#ff5500;color:white;}"
      "QComboBox::drop-down{border:none;}"
      "QComboBox::down-arrow{image:url(:/ZnOnair_Studio/Resources/cartoon/hide.png);}"));
  setView(new QListView(this));
}
