#pragma once
// The commands of the "Edit" menu that open a tool dialog on the preview image: red-eye removal
// (TFormRedEye) and the channel split (TFormGetRGB). Each opens its dialog modally over the main
// window, translated. The red-eye dialog's removals reach the preview as one edit, which one
// Undo takes back; the channel dialog leaves the preview as it is.
//
// The host must outlive the commands. Interface thread only. Engine errors are thrown to the
// caller (the window's command table shows them).

#include "editing/EditHost.h"
#include "editing/FormGetRGB.h"

namespace pictaro {

class TToolDialogCommands {
 public:
  explicit TToolDialogCommands(TEditHost& host) : m_host(host) {}

  void removeRedEye();
  void getRGBChannels();

  // Replaces the channel dialog's save dialog (tests).
  void setChannelAskName(TFormGetRGB::TAskName ask) { m_channelAsk = std::move(ask); }

 private:
  TEditHost& m_host;
  TFormGetRGB::TAskName m_channelAsk;
};

}  // namespace pictaro
