// zarn-expand (placeholder until the lexer lands).
int main() { return 2; }
