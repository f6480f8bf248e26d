// Another station holding one record: locks the row of <key> in <table> of <folder>, says
// "bloqueado" on its output and keeps the lock until its input ends.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/data/data.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return 2;
  plat::Table tabla(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]));
  try {
    tabla.open();
    if (!tabla.findKey({QString::fromUtf8(argv[3])})) return 3;
    tabla.edit();
  } catch (const std::exception &e) {
    std::cerr << e.what() << std::endl;
    return 4;
  }
  std::cout << "bloqueado" << std::endl;
  std::string linea;
  std::getline(std::cin, linea);
  tabla.cancel();
  return 0;
}
