// Linked with the program's libraries and never run: the build reads its
// shared libraries for the about menu's notices.
int main()
{
	return 0;
}
