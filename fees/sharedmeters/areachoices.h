#pragma once

class QComboBox;

// Fills a chooser's "小区名称" drop-down with the areas the operator may see,
// keeping what was typed.
void fillAreaChoices(QComboBox *areas);
