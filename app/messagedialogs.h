#pragma once

// Makes real message dialogs the default way the program's messages are
// shown (ShowMess, AskOkCancel, ShowErrorBox); the windowed programs call it
// once their QApplication exists.
void useMessageDialogs();
