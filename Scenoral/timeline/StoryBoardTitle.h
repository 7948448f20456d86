#pragma once

#include <QLabel>

class QPushButton;

// The storyboard's title bar: play/pause, cursor reset and collapse.
class StoryBoardTitle : public QLabel {
  Q_OBJECT

 public:
  explicit StoryBoardTitle(QWidget* parent = nullptr);

  // Shows the page's preview state; emits no click.
  void setReviewChecked(bool checked);
  QPushButton* playButton() const { return playButton_; }
  QPushButton* resetButton() const { return resetButton_; }
  QPushButton* expandButton() const { return expandButton_; }

 signals:
  void expandList(bool collapsed);
  void review(bool playing);
  void SignalReset();

 private:
  QPushButton* playButton_ = nullptr;
  QPushButton* resetButton_ = nullptr;
  QPushButton* expandButton_ = nullptr;
};
