#pragma once
class QLineEdit;

// A text box that holds at most `caracteres` characters as a person counts them (LargoTexto: an
// emoji or a CJK ideograph is one, though it takes two UTF-16 units). Typing stops there and a
// longer paste is refused whole, never cut. QLineEdit's own maximum counts UTF-16 units: a box
// of 50 would take only 25 emoji, and cut a pasted text inside a character.
void LimitarCaracteres(QLineEdit *caja, int caracteres);
