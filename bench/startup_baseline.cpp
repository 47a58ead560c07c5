// An empty main() linked to the same libraries as the headless runner: the floor of its start-up
// (the dynamic loader and the libraries' own initialisers), for bench/startup.sh.
int main() {
    return 0;
}
