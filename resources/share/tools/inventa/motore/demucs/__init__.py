"""The source separation of the project's AI engine, under the name its callers expect."""
