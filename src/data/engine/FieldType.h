#pragma once

#include <QString>

// The kinds of value a field holds, as the windows and the grid tell them apart.
enum class FieldType { Text, Memo, Integer, Float, Boolean, DateTime };

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
    QString defaultValue; // as SQL text, empty for none
};
