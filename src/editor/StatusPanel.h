#pragma once

// The seven panels of the main window's status bar.
enum class StatusPanel {
    Message = 0, // messages of many commands
    Syntax = 1,  // the syntax selection
    Line = 2,    // "Line " and the caret's line
    Column = 3,  // "Array " and the caret's column
    Insert = 4,  // "Insert" or "Overwrite"
    Lock = 5,    // "Writable" or "ReadOnly"
    Spare = 6,
};
