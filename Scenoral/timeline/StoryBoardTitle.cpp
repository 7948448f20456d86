/*
 * Builds the storyboard's title bar: a caption on the left and the play, reset and expand buttons
 * on the right. The buttons' clicks are passed straight on to the title's own members, and nothing
 * about playback is kept here beyond the play button's checked state.
 */
#include "StoryBoardTitle.h"

#include <QBoxLayout>
#include <QPushButton>

StoryBoardTitle::StoryBoardTitle(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("StoryBoardTitle"));
  auto* title = new QLabel(QStringLiteral("故事板"));
  title->setObjectName(QStringLiteral("StoryBoardTitle_labelTitle"));

  playButton_ = new QPushButton;
  // Bound to clicked, which setChecked does not emit, so setReviewChecked can follow the playback
  // state without triggering review again.
  connect(playButton_, &QPushButton::clicked, this, &StoryBoardTitle::review);
  playButton_->setCheckable(true);
  playButton_->setObjectName(QStringLiteral("StoryBoardTitle_review"));
  playButton_->setToolTip(QStringLiteral("播放/暂停"));

  resetButton_ = new QPushButton;
  connect(resetButton_, &QPushButton::clicked, this, &StoryBoardTitle::SignalReset);
  resetButton_->setObjectName(QStringLiteral("StoryBoardTitle_reset"));
  resetButton_->setToolTip(QStringLiteral("复位"));

  expandButton_ = new QPushButton;
  connect(expandButton_, &QPushButton::clicked, this, &StoryBoardTitle::expandList);
  expandButton_->setCheckable(true);
  expandButton_->setFlat(true);
  expandButton_->setObjectName(QStringLiteral("StoryBoardTitle_expand"));

  // The widgets above were made without a parent; adding them to this layout makes the title their
  // parent and owner.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(5, 0, 10, 0);
  layout->setSpacing(10);
  layout->addWidget(title);
  layout->addStretch();
  layout->addWidget(playButton_);
  layout->addWidget(resetButton_);
  layout->addWidget(expandButton_);
}

void StoryBoardTitle::setReviewChecked(bool checked) {
  playButton_->setChecked(checked);
}
