// A content module that needs a function the program does not have: it cannot be loaded.
void notInTheProgram();

int main(int, char**) {
  notInTheProgram();
  return 0;
}
