#pragma once

class QObject;

// The integer tag a window gives a control so that toggleControls can pick the controls of one
// function code. It is kept as the object's "tag" property, so these and a control's own
// tag() / setTag() read and write the same value.
void setTag(QObject* object, int tag);
int tagOf(const QObject* object);

// The tag as members of a control class, listed as its second base after the Qt class.
class Tagged {
public:
    explicit Tagged(QObject* self) : m_self(self) {}

    int tag() const { return tagOf(m_self); }
    void setTag(int tag) { ::setTag(m_self, tag); }

private:
    QObject* m_self;
};
